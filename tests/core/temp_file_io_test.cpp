// Temporary-file writes and reads, on a stream adopted with a buffer (as the
// compile driver's) and on a plain one (as a test's): runs of writes reach
// the file in blocks, patches land before, across and after what the file
// holds, reads see buffered bytes, and each failure is told apart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/temp_file_io.h"

namespace {

enum StreamKind { Adopted, Plain };

std::vector<uint8_t> Pattern(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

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

    // Opens the file truncated, as the compile driver does.
    void Open(StreamKind kind) {
        Close();
        file_ = std::fopen(path_.c_str(), "wb+");
        ASSERT_NE(file_, nullptr);
        if (kind == Adopted) AdoptTempFile(file_, buffer_);
    }
    void Close() { ReleaseTempFile(file_); }
    // The size of the file as the system holds it.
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
    // Writes `size` bytes from the start in pieces of 1 KB, as code is
    // appended function by function: an adopted stream's file then holds
    // whole buffers, the rest is buffered.
    void Fill(std::vector<uint8_t>& model, uint32_t size) {
        for (uint32_t at = 0; at < size; at += 1024)
            Write(model, at, Pattern(std::min<uint32_t>(1024, size - at), static_cast<uint8_t>(at)));
    }
    // The whole file as a stage reading it back sees it; the file then holds
    // all of it.
    std::vector<uint8_t> ReadBack(size_t size) {
        EXPECT_TRUE(FlushTempFile(file_));
        EXPECT_EQ(SizeOnDisk(), static_cast<long>(size));
        std::vector<uint8_t> bytes(size, 0xEE);
        EXPECT_EQ(ReadTempFileExactly(file_, 0, bytes.data(), size), TempFileReadDone);
        return bytes;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    static TempFileBuffer buffer_;
};

TempFileBuffer TempFileIoTest::buffer_;

TEST_F(TempFileIoTest, ARunOfWritesReachesTheFileInBlocks) {
    Open(Adopted);
    std::vector<uint8_t> model;
    const uint32_t piece = 100;
    uint32_t at = 0;
    for (; at + piece <= TempFileBufferSize; at += piece) Write(model, at, Pattern(piece, at % 251));
    EXPECT_EQ(SizeOnDisk(), 0);
    Write(model, at, Pattern(piece, 1));
    EXPECT_EQ(SizeOnDisk(), static_cast<long>(at));
    EXPECT_EQ(ReadBack(model.size()), model);

    // A plain stream's own buffer keeps a run of writes, too: nothing seeks.
    Open(Plain);
    model.clear();
    for (at = 0; at < 1000; at += piece) Write(model, at, Pattern(piece, 2));
    EXPECT_EQ(SizeOnDisk(), 0);
    EXPECT_EQ(ReadBack(model.size()), model);
}

TEST_F(TempFileIoTest, PatchesAndGapsLandWhereverTheBytesAre) {
    const uint32_t filled = TempFileBufferSize + TempFileBufferSize / 2;
    const struct {
        const char* where;
        uint32_t offset;
        size_t size;
    } cases[] = {
        {"at the start, long in the file", 0, 6},
        {"across what the file holds and what is buffered", TempFileBufferSize - 3, 6},
        {"in the buffered part", filled - 10, 6},
        {"over the end", filled - 2, 6},
        {"past the end, leaving a gap", filled + 5, 6},
        {"far past the end, leaving a hole", filled + 3 * TempFileBufferSize, 6},
        {"a block longer than the buffer over the end", filled - 8, 2 * TempFileBufferSize},
    };
    for (StreamKind kind : {Adopted, Plain}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (kind == Adopted ? ", adopted" : ", plain"));
            Open(kind);
            std::vector<uint8_t> model;
            Fill(model, filled);
            if (kind == Adopted) {
                EXPECT_EQ(SizeOnDisk(), static_cast<long>(TempFileBufferSize));
            }
            Write(model, c.offset, Pattern(c.size, 0xA1));
            // Writing goes on where the data had ended.
            Write(model, filled + 20, Pattern(40, 9));
            EXPECT_EQ(ReadBack(model.size()), model);
        }
    }
}

TEST_F(TempFileIoTest, AReadSeesBufferedBytesAndAWriteMayFollowIt) {
    for (StreamKind kind : {Adopted, Plain}) {
        SCOPED_TRACE(kind == Adopted ? "adopted" : "plain");
        Open(kind);
        std::vector<uint8_t> model;
        Fill(model, TempFileBufferSize + 100);  // the start is in the file, the rest buffered
        for (uint32_t offset : {20u, TempFileBufferSize + 20}) {
            uint8_t word[4] = {};
            size_t got = 0;
            ASSERT_EQ(ReadTempFileAt(file_, offset, word, 4, got), TempFileReadDone);
            EXPECT_EQ(got, 4u);
            EXPECT_EQ(std::vector<uint8_t>(word, word + 4),
                      std::vector<uint8_t>(model.begin() + offset, model.begin() + offset + 4));
            word[0] ^= 0xFF;  // as a bit field's word is written back
            Write(model, offset, {word[0]});
            Write(model, offset + 4, {1, 2, 3});  // where the read ended
        }
        // Past the end a read gives what there is.
        uint8_t tail[8] = {};
        size_t got = 0;
        ASSERT_EQ(ReadTempFileAt(file_, static_cast<uint32_t>(model.size() - 2), tail, 8, got),
                  TempFileReadDone);
        EXPECT_EQ(got, 2u);
        EXPECT_EQ(ReadBack(model.size()), model);
    }
}

TEST_F(TempFileIoTest, ReleasingAnAdoptedStreamHandsItsBufferToTheFile) {
    Open(Adopted);
    ASSERT_TRUE(AppendToTempFile(file_, "abc", 3));
    ASSERT_TRUE(AppendToTempFile(file_, "de", 2));
    Close();
    EXPECT_EQ(file_, nullptr);
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, f), 5u);
    std::fclose(f);
    EXPECT_EQ(std::string(bytes), "abcde");
}

TEST_F(TempFileIoTest, EachFailureIsToldApart) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    size_t got = 0;
    EXPECT_FALSE(WriteTempFileAt(nullptr, 0, bytes, 4));
    EXPECT_FALSE(AppendToTempFile(nullptr, bytes, 4));
    EXPECT_FALSE(FlushTempFile(nullptr));
    EXPECT_EQ(ReadTempFileAt(nullptr, 0, bytes, 4, got), TempFileNotPositioned);

    for (StreamKind kind : {Adopted, Plain}) {
        SCOPED_TRACE(kind == Adopted ? "adopted" : "plain");
        Open(kind);
        EXPECT_FALSE(WriteTempFileAt(file_, 0x80000000u, bytes, 4));  // beyond what a stream addresses
        ASSERT_TRUE(WriteTempFileAt(file_, 0, bytes, 4));
        EXPECT_EQ(ReadTempFileExactly(file_, 0, bytes, 8), TempFileReadFailed);  // the file ends first
    }
    Close();

    file_ = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(file_, nullptr);
    EXPECT_FALSE(WriteTempFileAt(file_, 0, bytes, 4));
    Close();
    file_ = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(ReadTempFileAt(file_, 0, bytes, 4, got), TempFileReadFailed);
    Close();

    // A full disk: a write is taken into a buffer and fails where the buffer
    // is handed to the file.
    for (StreamKind kind : {Adopted, Plain}) {
        SCOPED_TRACE(kind == Adopted ? "adopted" : "plain");
        file_ = std::fopen("/dev/full", "wb+");
        ASSERT_NE(file_, nullptr);
        if (kind == Adopted) AdoptTempFile(file_, buffer_);
        EXPECT_TRUE(WriteTempFileAt(file_, 0, bytes, 8));
        if (kind == Adopted) {
            EXPECT_FALSE(FlushTempFile(file_));
            EXPECT_TRUE(WriteTempFileAt(file_, 8, bytes, 8));
        }
        // A read of what lies before the buffer hands it over first.
        EXPECT_EQ(ReadTempFileAt(file_, 0, bytes, 8, got), TempFileWriteFailed);
        if (kind == Adopted) {
            std::vector<uint8_t> block(TempFileBufferSize + 1, 0);
            EXPECT_FALSE(WriteTempFileAt(file_, 16, block.data(), block.size()));
        }
        Close();
    }
}

}  // namespace
