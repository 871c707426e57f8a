// Temporary-file writes and reads: runs of writes stay in the stream's buffer
// until it fills, patches land before, across and after the part already in
// the file, reads see buffered bytes, and each failure is told apart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/temp_file_io.h"

namespace {

class TempFileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "vorel_temp_file_io_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        Close();
        std::remove(path_.c_str());
    }

    // Opens the file as the compile driver does: truncated, with the large
    // buffer (the code file) or the stream's own (the data files).
    std::FILE* Open(bool largeBuffer = true) {
        Close();
        file_ = std::fopen(path_.c_str(), "wb+");
        EXPECT_NE(file_, nullptr);
        PrepareTempFile(file_, largeBuffer ? &buffer_ : nullptr);
        return file_;
    }
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    // The size of the file as the system holds it, without the stream's buffer.
    long SizeOnDisk() const {
        struct stat s {};
        return stat(path_.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
    }
    // Writes `bytes` at `offset` into the file and into `model`, which grows
    // with zeros as the file does.
    void Write(std::vector<uint8_t>& model, uint32_t offset, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteTempFileAt(file_, offset, bytes.data(), bytes.size()));
        if (model.size() < offset + bytes.size()) model.resize(offset + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), model.begin() + offset);
    }
    std::vector<uint8_t> ReadAll(size_t size) {
        std::vector<uint8_t> bytes(size, 0xEE);
        EXPECT_EQ(ReadTempFileExactly(file_, 0, bytes.data(), size), TempFileReadDone);
        return bytes;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    TempFileBuffer buffer_;
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

TEST_F(TempFileIoTest, ARunOfWritesReachesTheFileOnlyWhenTheBufferFills) {
    Open();
    std::vector<uint8_t> model;
    const uint32_t piece = 100;
    uint32_t at = 0;
    for (; at + piece <= TempFileBufferSize; at += piece) Write(model, at, Pattern(piece, at % 251));
    EXPECT_EQ(SizeOnDisk(), 0);
    Write(model, at, Pattern(piece, 1));
    EXPECT_GE(SizeOnDisk(), static_cast<long>(TempFileBufferSize) - static_cast<long>(piece));
    EXPECT_EQ(ReadAll(model.size()), model);
}

TEST_F(TempFileIoTest, PatchesLandInTheFileAndInTheBufferAlike) {
    const uint32_t filled = TempFileBufferSize + TempFileBufferSize / 2;
    const struct {
        const char* where;
        uint32_t offset;
    } cases[] = {
        {"at the start, long in the file", 0},
        {"across the part in the file and the buffered part", TempFileBufferSize - 3},
        {"in the buffered part", filled - 10},
        {"over the end", filled - 2},
        {"past the end, leaving a gap", filled + 5},
    };
    for (bool largeBuffer : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (largeBuffer ? "" : ", small buffer"));
            Open(largeBuffer);
            std::vector<uint8_t> model;
            Write(model, 0, Pattern(filled, 3));
            Write(model, c.offset, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6});
            // Writing goes on where the data had ended.
            Write(model, filled + 20, Pattern(40, 9));
            EXPECT_EQ(ReadAll(model.size()), model);
        }
    }
}

TEST_F(TempFileIoTest, AReadSeesBufferedBytesAndAWriteMayFollowIt) {
    Open();
    std::vector<uint8_t> model;
    Write(model, 0, Pattern(100, 5));
    uint8_t word[4] = {};
    size_t got = 0;
    ASSERT_EQ(ReadTempFileAt(file_, 20, word, 4, got), TempFileReadDone);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::vector<uint8_t>(word, word + 4),
              std::vector<uint8_t>(model.begin() + 20, model.begin() + 24));
    Write(model, 24, {1, 2, 3});  // where the read ended
    Write(model, 100, {4});       // and at the end
    // Past the end a read gives what there is.
    ASSERT_EQ(ReadTempFileAt(file_, 99, word, 4, got), TempFileReadDone);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(ReadAll(model.size()), model);
}

TEST_F(TempFileIoTest, EachFailureIsToldApart) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    size_t got = 0;
    EXPECT_FALSE(WriteTempFileAt(nullptr, 0, bytes, 4));
    EXPECT_EQ(ReadTempFileAt(nullptr, 0, bytes, 4, got), TempFileNotPositioned);

    Open();
    EXPECT_FALSE(WriteTempFileAt(file_, 0x80000000u, bytes, 4));  // beyond what a stream addresses
    ASSERT_TRUE(WriteTempFileAt(file_, 0, bytes, 4));
    EXPECT_EQ(ReadTempFileExactly(file_, 0, bytes, 8), TempFileReadFailed);  // the file ends first
    Close();

    file_ = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(file_, nullptr);
    EXPECT_FALSE(WriteTempFileAt(file_, 0, bytes, 4));
    Close();

    file_ = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(ReadTempFileAt(file_, 0, bytes, 4, got), TempFileReadFailed);
    Close();

    // A full disk: the write is taken into the buffer and fails when the
    // buffer is handed to the file, here before the read.
    file_ = std::fopen("/dev/full", "wb+");
    ASSERT_NE(file_, nullptr);
    PrepareTempFile(file_, &buffer_);
    EXPECT_TRUE(WriteTempFileAt(file_, 0, bytes, 8));
    EXPECT_EQ(ReadTempFileAt(file_, 0, bytes, 8, got), TempFileWriteFailed);
    Close();
}

}  // namespace
