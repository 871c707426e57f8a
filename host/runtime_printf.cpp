/*
 * Formats printf-style text on the host for a program whose strings and arguments are read through
 * a HostCall. The format string is copied in first and then walked once: plain characters go
 * straight to the output, while a % is parsed into a Conversion whose value, if it takes one, is
 * fetched and given to the host's snprintf. Arguments are consumed in the order the conversions
 * meet them, * fields included, so parsing has to finish before the value is fetched. A failure is
 * recorded on the call and returned as false, and the two entry points write to the program's
 * buffer after the whole text has been built.
 */
#include "host/runtime_printf.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/runtime_memory.h"

namespace {

constexpr long FieldLimit = 1 << 16;  // largest width or precision accepted

// The variable arguments, read word by word from the program's stack.
struct ArgumentCursor {
    HostCall& call;
    // Index of the next unread argument word; a 64-bit value or a double moves it by two.
    uint32_t next;
    uint32_t Word() { return call.Argument(next++); }
    uint64_t Wide() {
        // The low word comes first. The two reads stand in separate statements because the order
        // of two calls inside one expression is not fixed.
        uint64_t low = Word();
        return low | uint64_t{Word()} << 32;
    }
    double Double() {
        // A double takes two words; its bits are copied, not converted, so the value arrives
        // exactly as the program stored it.
        uint64_t bits = Wide();
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
};

// One conversion as written: "%" flags width precision length conversion,
// with any * already replaced by its argument.
struct Conversion {
    // Grows into a directive for the host's snprintf. The length letters are counted apart and
    // left out, since the host's integer sizes need not match the program's.
    std::string directive = "%";
    int longs = 0;   // number of l
    int shorts = 0;  // number of h
    char kind = 0;
};

bool IsFlag(char c) { return std::strchr("-+ #0", c) != nullptr; }

// Appends a width or precision: digits, or * taken from the arguments.
bool ReadField(const std::string& f, size_t& i, ArgumentCursor& args, Conversion& c, bool isWidth) {
    // -1 stands for "nothing given", which is different from an explicit 0.
    long value = -1;
    if (i < f.size() && f[i] == '*') {
        int32_t given = static_cast<int32_t>(args.Word());
        ++i;
        // A negative * width means left-justify: -5 adds '-' and then 5, giving "%-5". A negative
        // precision becomes -1 and is dropped below.
        if (given < 0 && isWidth) c.directive += '-';
        value = given < 0 ? (isWidth ? -static_cast<long>(given) : -1) : given;
    } else if (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        value = 0;
        // The loop stops once the value passes the limit, so a long run of digits cannot overflow:
        // 99999 ends the loop at five digits and is refused below.
        while (i < f.size() && f[i] >= '0' && f[i] <= '9' && value <= FieldLimit)
            value = value * 10 + (f[i++] - '0');
    } else if (!isWidth) {
        value = 0;  // "." alone is precision 0
    }
    if (value > FieldLimit) return false;
    if (value >= 0) c.directive += std::to_string(value);
    else if (!isWidth) c.directive.pop_back();  // a negative precision is none: no "."
    return true;
}

bool ParseConversion(const std::string& f, size_t& i, ArgumentCursor& args, Conversion& c) {
    while (i < f.size() && IsFlag(f[i])) c.directive += f[i++];
    // Width comes before precision here as in the format, so in "%*.*f" the first argument word is
    // the width, the second the precision, and the double follows.
    if (!ReadField(f, i, args, c, true)) return false;
    if (i < f.size() && f[i] == '.') {
        c.directive += f[i++];
        if (!ReadField(f, i, args, c, false)) return false;
    }
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h')) (f[i++] == 'l' ? c.longs : c.shorts)++;
    // Refused are a format that ends inside a conversion, such as "50%", more than two l or h, and
    // a mix of both.
    if (i >= f.size() || c.longs > 2 || c.shorts > 2 || (c.longs && c.shorts)) return false;
    c.kind = f[i++];
    return true;
}

template <typename T>
void Append(std::string& out, const std::string& directive, T value) {
    // The first call measures and the second writes, so long output is not cut. An empty result,
    // such as "%.0d" with 0, gives n = 0 and adds nothing.
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0) return;
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), directive.c_str(), value);
    // Appending by length keeps a NUL produced by %c with value 0; appending as a C string would
    // lose it.
    out.append(text.data(), static_cast<size_t>(n));
}

// An integer conversion at its length, read as one or two words.
void AppendInteger(std::string& out, Conversion& c, ArgumentCursor& args) {
    bool isSigned = c.kind == 'd' || c.kind == 'i';
    // Two l take two argument words and get "ll" for the host. A single l falls through to the
    // one-word path, because a long is 32 bits for the program.
    if (c.longs == 2) {
        uint64_t v = args.Wide();
        if (isSigned) Append(out, c.directive + "ll" + c.kind, static_cast<long long>(v));
        else Append(out, c.directive + "ll" + c.kind, static_cast<unsigned long long>(v));
        return;
    }
    uint32_t v = args.Word();
    // The word is cut to the short and then widened by sign: 0x1FFFF gives -1 for %hd and 65535
    // for %hu.
    if (c.shorts == 1) v = isSigned ? static_cast<uint32_t>(static_cast<int16_t>(v)) : (v & 0xFFFF);
    if (c.shorts == 2) v = isSigned ? static_cast<uint32_t>(static_cast<int8_t>(v)) : (v & 0xFF);
    if (isSigned) Append(out, c.directive + c.kind, static_cast<int>(v));
    else Append(out, c.directive + c.kind, static_cast<unsigned>(v));
}

bool AppendConversion(HostCall& call, std::string& out, Conversion& c, ArgumentCursor& args) {
    switch (c.kind) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        AppendInteger(out, c, args);
        return true;
    case 'c':
        Append(out, c.directive + 'c', static_cast<int>(args.Word() & 0xFF));
        return true;
    case 'p':
        // Pointers use a fixed directive of eight hex digits, so 0x1234 prints as 0x00001234
        // whatever flags or width were parsed.
        Append(out, "0x%08x", args.Word());
        return true;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        Append(out, c.directive + c.kind, args.Double());
        return true;
    case 's': {
        uint32_t address = args.Word();
        std::string text;
        // A null address is printed as text rather than failing the call; width and precision
        // still apply to it.
        if (address == 0) text = "(null)";
        else if (!ReadProgramString(call, address, text)) {
            call.Fail("printf: no string at " + HexAddress(address));
            return false;
        }
        Append(out, c.directive + 's', text.c_str());
        return true;
    }
    // Takes no argument, so the cursor stays where it is.
    case '%':
        out += '%';
        return true;
    default:
        call.Fail(std::string("printf: the conversion %") + c.kind + " is not supported");
        return false;
    }
}

}  // namespace

bool FormatProgramText(HostCall& call, uint32_t format, uint32_t firstArgument, std::string& out) {
    std::string f;
    if (!ReadProgramString(call, format, f)) {
        call.Fail("printf: no format string at " + HexAddress(format));
        return false;
    }
    ArgumentCursor args{call, firstArgument};
    out.clear();
    // Reading an argument returns no status here, so call.failed is tested on each round and once
    // more at the end.
    for (size_t i = 0; i < f.size() && !call.failed;) {
        if (f[i] != '%') {
            out += f[i++];
            continue;
        }
        ++i;
        Conversion c;
        if (!ParseConversion(f, i, args, c)) {
            call.Fail("printf: a malformed conversion in \"" + f + "\"");
            return false;
        }
        if (!AppendConversion(call, out, c, args)) return false;
    }
    return !call.failed;
}

uint32_t HostSprintf(HostCall& call) {
    uint32_t buffer = call.Argument(0);
    std::string text;
    // Arguments 0 and 1 are the buffer and the format, so the variable ones start at index 2. The
    // 0 returned here goes with a call already marked as failed.
    if (!FormatProgramText(call, call.Argument(1), 2, text)) return 0;
    // The size counts the terminating NUL, which c_str() supplies; the returned length does not.
    if (!WriteProgramBytes(call, buffer, text.c_str(), static_cast<uint32_t>(text.size() + 1)))
        return call.Fail("sprintf: " + HexAddress(buffer) + " is not writable memory");
    return static_cast<uint32_t>(text.size());
}

uint32_t HostSnprintf(HostCall& call) {
    uint32_t buffer = call.Argument(0), size = call.Argument(1);
    std::string text;
    if (!FormatProgramText(call, call.Argument(2), 3, text)) return 0;
    // With size 0 the buffer is not touched. Otherwise size 4 and the text "hello" store "hel" and
    // a NUL, yet 5 is returned, so the program can tell that the text was cut.
    if (size != 0) {
        std::string kept = text.substr(0, size - 1);
        if (!WriteProgramBytes(call, buffer, kept.c_str(), static_cast<uint32_t>(kept.size() + 1)))
            return call.Fail("snprintf: " + HexAddress(buffer) + " is not writable memory");
    }
    return static_cast<uint32_t>(text.size());
}
