// The machine's fixed numbers, named once: the memory map, the latches, the ROM image, and the
// layouts of tape images and snapshots. The core, the tests and the fuzzers all use these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zemtar::layout {

// ---- Memory map ----
constexpr uint32_t kAddressSpace = 0x10000;
constexpr uint32_t kVideoStart = 0x4000;  // the video window, when mapped
constexpr uint32_t kVideoEnd = 0x8000;    // first address past it
constexpr uint32_t kRomStart = 0xC000;    // writes from here on are refused
constexpr uint32_t kRomSize = 0x4000;

// ---- Port latches ----
constexpr uint8_t kLatchBase = 0xC0;  // a port number selects latch kLatchBase + (port & 0x13)
constexpr uint8_t kPortMask = 0x13;
constexpr uint8_t kLatchPalette = 0xC1;
constexpr uint8_t kLatchMemory = 0xC2;  // bit 1 set: all-RAM mode
constexpr uint8_t kMemoryAllRamBit = 0x02;
constexpr uint8_t kLatchKeyColumns = 0xD0;
constexpr uint8_t kLatchKeyRows = 0xD1;
constexpr uint8_t kLatchKeyExtra = 0xD2;

// ---- ROM image ("bios.dat") ----
constexpr size_t kRomHeaderSize = 22;
constexpr size_t kRomImageSize = kRomHeaderSize + kRomSize;

// ---- Image files ----
constexpr size_t kSignatureSize = 9;
constexpr uint8_t kTapeSignature[kSignatureSize] = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'};
constexpr uint8_t kSnapshotSignature[kSignatureSize] = {'L', 'V', 'O', 'V', '/',
                                                        'D', 'U', 'M', 'P'};

// Tape image: signature, type, six unread bytes; type 0xD0 then has three addresses.
constexpr size_t kTapeType = 9;
constexpr uint8_t kTapeTypeAddressed = 0xD0;
constexpr size_t kTapeStart = 16;  // 0xD0: start address, little-endian
constexpr size_t kTapeEnd = 18;    // 0xD0: end address, inclusive
constexpr size_t kTapeRun = 20;    // 0xD0: run address
constexpr size_t kTapeData = 22;   // 0xD0: the block
constexpr size_t kTapeBody = 16;   // other types: the data, up to the last byte (not loaded)

// Snapshot: signature, eight unread bytes, RAM, video RAM, latches, registers.
constexpr size_t kSnapRam = 0x11;
constexpr size_t kSnapVram = 0x10011;
constexpr size_t kSnapPorts = 0x14011;
constexpr size_t kSnapRegs = 0x14111;  // B C D E H L A F, then SP and PC little-endian
constexpr size_t kSnapB = kSnapRegs + 0;
constexpr size_t kSnapC = kSnapRegs + 1;
constexpr size_t kSnapD = kSnapRegs + 2;
constexpr size_t kSnapE = kSnapRegs + 3;
constexpr size_t kSnapH = kSnapRegs + 4;
constexpr size_t kSnapL = kSnapRegs + 5;
constexpr size_t kSnapA = kSnapRegs + 6;
constexpr size_t kSnapF = kSnapRegs + 7;
constexpr size_t kSnapSP = kSnapRegs + 8;
constexpr size_t kSnapPC = kSnapRegs + 10;
constexpr size_t kSnapshotSize = 0x1411D;  // 82205

static_assert(kSnapVram == kSnapRam + 0x10000);
static_assert(kSnapPorts == kSnapVram + 0x4000);
static_assert(kSnapRegs == kSnapPorts + 256);
static_assert(kSnapshotSize == kSnapPC + 2);

}  // namespace zemtar::layout
