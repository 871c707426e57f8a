// The sample program's debug block and the process memory it describes
// (globals, a heap object, a stopped frame of a member function); shared by
// the debugger tests and the fuzz targets (no test framework here).
#pragma once
#include <cstdint>
#include <vector>

#include "debugger/debug_block_builder.h"
#include "debugger/debugger_services.h"

namespace dbg {

constexpr uint32_t CodeBase = 0x00401000;
constexpr uint32_t DataBase = 0x00500000;
constexpr uint32_t ZeroBase = 0x00600000;
constexpr uint32_t ConstBase = 0x00700000;
constexpr uint32_t BlockBase = 0x00800000;
constexpr uint32_t HeapObject = 0x00A00000;
constexpr uint32_t FrameBase = 0x00FFF000;
constexpr uint32_t Unmapped = 0x00DEAD00;

// Code addresses: main, the member function N::C::f with an inner block, and
// the static _stdcall member N::C::g.
constexpr uint32_t InMain = CodeBase + 0x10;
constexpr uint32_t FStart = CodeBase + 0x100;
constexpr uint32_t InF = CodeBase + 0x110;
constexpr uint32_t InInnerBlock = CodeBase + 0x124;
constexpr uint32_t InG = CodeBase + 0x150;

// The type indices of the sample's classes and enums.
struct SampleTypes {
    uint32_t base = 0, left = 0, right = 0, multi = 0, virt = 0, shape = 0, c = 0, mode = 0,
             colour = 0;
};

// namespace N {
//   struct Base { int b; };  struct Left : Base { int l; };  struct Right { int r; };
//   struct Multi : Left, Right { int m; };  struct Virt : virtual Base { int v; };
//   struct Shape : virtual Base { virtual ~Shape(); int s; };
//   struct C { int x; unsigned flags : 3; int y : 5; static int count; C* next;
//              void f(int p) { int local; { int inner; } }  static void _stdcall g();
//              enum Mode { On = 1 }; };
//   enum Colour { Red, Green = 5, Blue = 5 };  int counter;
// }
// double gd; float gf; char* text; int* dangling; int arr[3]; Multi* pm;
// Virt* pv; Virt* pnull; Multi obj; Virt vobj; Shape shape; const int ro = 77; char ch; bool flag; int main();
inline std::vector<uint8_t> BuildSampleBlock(SampleTypes& t) {
    DebugBlockBuilder b;
    b.Namespace("N", [&] {
        t.base = b.Class("Base", 4, false, {}, [&] { b.Variable("b", Plain, 0, NoSection, {Int}); });
        t.left = b.Class("Left", 8, false, {{t.base, 0, 0}},
                         [&] { b.Variable("l", Plain, 4, NoSection, {Int}); });
        t.right = b.Class("Right", 4, false, {}, [&] { b.Variable("r", Plain, 0, NoSection, {Int}); });
        t.multi = b.Class("Multi", 16, false, {{t.left, 0, 0}, {t.right, 0, 8}},
                          [&] { b.Variable("m", Plain, 12, NoSection, {Int}); });
        t.virt = b.Class("Virt", 12, false, {{t.base, 1, 1}},
                         [&] { b.Variable("v", Plain, 4, NoSection, {Int}); });
        t.shape = b.Class("Shape", 16, true, {{t.base, 1, 1}},
                          [&] { b.Variable("s", Plain, 8, NoSection, {Int}); });
        t.c = b.NextIndex();
        b.Class("C", 12, false, {}, [&] {
            b.Variable("x", Plain, 0, NoSection, {Int});
            b.Variable("flags", Plain, 4, NoSection, {Bits, 3, UInt}, 0x7);
            b.Variable("y", Plain, 4, NoSection, {Bits, 5, Int}, 0xF8);
            b.Variable("count", Static, 0x10, 2, {Int});
            b.Variable("next", Plain, 8, NoSection, {Ptr, t.c});
            b.Function("f", Plain, Cdecl, 0x100, 0x40, [&] {
                b.Variable("p", Plain, 8, NoSection, {Int});
                b.Variable("local", Plain, 0xFFFFFFF8, NoSection, {Int});
                b.Block(0x120, 0x10, [&] { b.Variable("inner", Plain, 0xFFFFFFF4, NoSection, {Int}); });
            });
            b.Function("g", Static, Stdcall, 0x140, 0x20);
            t.mode = b.Enum("Mode", {{"On", 1}});
        });
        t.colour = b.Enum("Colour", {{"Red", 0}, {"Green", 5}, {"Blue", 5}});
        b.Variable("counter", Plain, 0, 2, {Int});
    });
    b.Variable("gd", Plain, 0x08, 2, {Double});
    b.Variable("gf", Plain, 0x10, 3, {Float});
    b.Variable("text", Plain, 0x14, 2, {Ptr, Char});
    b.Variable("dangling", Plain, 0x18, 2, {Ptr, Int});
    b.Variable("arr", Plain, 0x00, 3, {Arr, 3, Int});
    b.Variable("pm", Plain, 0x1C, 2, {Ptr, t.multi});
    b.Variable("pv", Plain, 0x20, 2, {Ptr, t.virt});
    b.Variable("pnull", Plain, 0x24, 2, {Ptr, t.virt});
    b.Variable("obj", Plain, 0x28, 2, {t.multi});
    b.Variable("vobj", Plain, 0x40, 2, {t.virt});
    b.Variable("ro", Plain, 0x00, 4, {Int});
    b.Variable("ch", Plain, 0x50, 2, {Char});
    b.Variable("flag", Plain, 0x54, 2, {Bool});
    b.Variable("shape", Plain, 0x60, 2, {t.shape});
    b.Function("main", Plain, Cdecl, 0x0, 0x100);
    return b.Finish();
}

// The memory the sample's records describe.
inline void FillSampleMemory(FakeMemory& m, const std::vector<uint8_t>& block) {
    m.Map(BlockBase, block);
    m.Map(DataBase, 0x100);
    m.Map(ZeroBase, 0x100);
    m.Map(ConstBase, 0x100);
    m.Map(HeapObject, 0x100);
    m.Map(FrameBase - 0x1000, 0x2000);
    m.Put32(DataBase + 0x00, 42);                 // N::counter
    double gd = 2.5;
    m.Put(DataBase + 0x08, &gd, 8);
    m.Put32(DataBase + 0x10, 11);                 // N::C::count
    m.Put32(DataBase + 0x14, ConstBase + 0x10);   // text
    m.Put32(DataBase + 0x18, Unmapped);           // dangling
    m.Put32(DataBase + 0x1C, DataBase + 0x28);    // pm = &obj
    m.Put32(DataBase + 0x20, DataBase + 0x40);    // pv = &vobj
    m.Put32(DataBase + 0x24, 0);                  // pnull
    for (uint32_t i = 0; i < 4; ++i) m.Put32(DataBase + 0x28 + 4 * i, i + 1);  // obj: b l r m
    m.Put32(DataBase + 0x40, ConstBase + 0x20);   // vobj's virtual-base table
    m.Put32(DataBase + 0x44, 7);                  // vobj.v
    m.Put32(DataBase + 0x48, 9);                  // vobj's Base::b
    uint8_t ch = 0xFF;
    m.Put(DataBase + 0x50, &ch, 1);
    uint8_t flag = 2;                             // a bool byte that is neither 0 nor 1
    m.Put(DataBase + 0x54, &flag, 1);
    for (uint32_t i = 0; i < 3; ++i) m.Put32(ZeroBase + 4 * i, 10 * (i + 1));  // arr
    float gf = 1.5f;
    m.Put(ZeroBase + 0x10, &gf, 4);
    m.Put32(DataBase + 0x64, ConstBase + 0x30);   // shape's virtual-base table, after its vptr
    m.Put32(DataBase + 0x68, 6);                  // shape.s
    m.Put32(ConstBase + 0x34, 12);                // shape's Base at 12
    m.Put32(ConstBase + 0x00, 77);                // ro
    m.Put(ConstBase + 0x10, "hi", 3);
    m.Put32(ConstBase + 0x20, 0);                 // virtual-base table: self, then Base at 8
    m.Put32(ConstBase + 0x24, 8);
    m.Put32(HeapObject + 0, 123);                 // x
    m.Put32(HeapObject + 4, 5 | (31u << 3));      // flags = 5, y = -1
    m.Put32(HeapObject + 8, 0);                   // next
    m.Put32(FrameBase - 4, HeapObject);           // this
    m.Put32(FrameBase + 8, 5);                    // p
    m.Put32(FrameBase - 8, static_cast<uint32_t>(-3));  // local
    m.Put32(FrameBase - 12, 100);                 // inner
}

inline uint32_t LoadBlock(FakeMemory& m) {
    FakeMemory::Current = &m;
    return LoadDebugInfoBlock(BlockBase, FakeMemory::Reader, CodeBase, DataBase, ZeroBase,
                              ConstBase);
}

}  // namespace dbg
