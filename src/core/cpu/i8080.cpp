#include "../machine.h"

namespace zemtar {

namespace {

// do_read and do_write for a run that knows it is in all-RAM mode: the same cells and the same
// ROM refusal, without testing latch 0xC2 on every access.
inline uint16_t read_ram(Machine& m, uint32_t address) {
  m.rmem_addr = static_cast<int32_t>(address & 0xFFFF);
  m.Rmemory();
  return static_cast<uint16_t>(m.rmem_value);
}
inline void write_ram(Machine& m, uint32_t address, uint32_t value) {
  const uint32_t a = address & 0xFFFF;
  if (a >= 0xC000) return;
  m.wmem_addr = static_cast<int32_t>(a);
  m.wmem_value = static_cast<int32_t>(value & 0xFF);
  m.Wmemory();
}

}  // namespace

// Only OUT changes a latch during a run, so the run keeps the memory mode in the local all_ram
// and reads it again after every OUT.
#define RD(x) (all_ram ? read_ram(*this, x) : do_read(x))
#define WR(x, v) (all_ram ? write_ram(*this, x, v) : do_write(x, v))
#define RD2(lo, hi) RD((lo) + (hi)*256)
#define WR2(lo, hi, v) WR((lo) + (hi)*256, v)

// The bodies below are written as macros over the run's working copies, so that every value
// stays in a local of i8080_do_opcodes and nothing is passed by address in the hot loop.

// Group operations of the accumulator with an operand v.
#define ADD(v)                           \
  {                                      \
    const int32_t s_ = a + (v);          \
    set_szp(f, s_);                      \
    if ((s_ ^ a ^ (v)) & 0x10) f |= fAC; \
    if (s_ > 255) f |= fCY;              \
    a = s_ & 0xFF;                       \
  }
#define ADC(v)                                        \
  {                                                   \
    const int32_t s_ = a + (v) + ((f & fCY) ? 1 : 0); \
    set_szp(f, s_);                                   \
    if ((s_ ^ a ^ (v)) & 0x10) f |= fAC;              \
    if (s_ > 255) f |= fCY;                           \
    a = s_ & 0xFF;                                    \
  }
#define CMP(v)                           \
  {                                      \
    const int32_t d_ = (a - (v)) & 0xFF; \
    set_szp(f, d_);                      \
    if (a < (v)) f |= fCY;               \
    if ((d_ ^ a ^ (v)) & 0x10) f |= fAC; \
  }
#define SUB(v)            \
  {                       \
    CMP(v);               \
    a = (a - (v)) & 0xFF; \
  }
#define SBB(v)                                \
  {                                           \
    const int32_t c_ = (f & fCY) ? 1 : 0;     \
    const int32_t d_ = (a - c_ - (v)) & 0xFF; \
    set_szp(f, d_);                           \
    if ((v) + c_ > a) f |= fCY;               \
    if ((d_ ^ a ^ (v)) & 0x10) f |= fAC;      \
    a = d_;                                   \
  }
#define ANA(v)                  \
  {                             \
    a &= (v);                   \
    set_szp_keep_ac(f, a, fAC); \
  }
#define XRA(v)                  \
  {                             \
    a ^= (v);                   \
    set_szp_keep_ac(f, a, fAC); \
  }
#define ORA(v)                  \
  {                             \
    a |= (v);                   \
    set_szp_keep_ac(f, a, fAC); \
  }

// INR and DCR: dst = expr reduced to 8 bits; AC comes from bit 4 of (result XOR operand).
#define INR_DCR(src, dst, expr)        \
  {                                    \
    const int32_t r_ = (expr)&0xFF;    \
    set_szp_keep_cy(f, r_, fCY);       \
    if ((r_ ^ (src)) & 0x10) f |= fAC; \
    dst = r_;                          \
  }

// Register pairs, each half kept in 0..255; the carry between halves is the same as the
// half-by-half rule, done on the joined value.
#define INX(hi, lo)                                    \
  {                                                    \
    const int32_t p_ = ((hi)*256 + (lo) + 1) & 0xFFFF; \
    hi = p_ >> 8;                                      \
    lo = p_ & 0xFF;                                    \
  }
#define DCX(hi, lo)                                  \
  {                                                  \
    const int32_t p_ = ((hi)*256 + (lo)-1) & 0xFFFF; \
    hi = p_ >> 8;                                    \
    lo = p_ & 0xFF;                                  \
  }
#define DAD(lo, hi)                                    \
  {                                                    \
    const int32_t hl_ = h * 256 + l + (hi)*256 + (lo); \
    h = (hl_ >> 8) & 0xFF;                             \
    l = hl_ & 0xFF;                                    \
    if (hl_ > 0xFFFF)                                  \
      f |= fCY;                                        \
    else                                               \
      f &= ~fCY;                                       \
  }

#define RLC()                 \
  {                           \
    const int32_t t_ = a * 2; \
    if (t_ > 255) {           \
      a = (t_ | 1) & 0xFF;    \
      f |= fCY;               \
    } else {                  \
      a = t_;                 \
      f &= ~fCY;              \
    }                         \
  }
#define RRC()                 \
  {                           \
    const int32_t b_ = a & 1; \
    a >>= 1;                  \
    if (b_) {                 \
      a |= 0x80;              \
      f |= fCY;               \
    } else {                  \
      f &= ~fCY;              \
    }                         \
  }
#define RAL()                                       \
  {                                                 \
    const int32_t t_ = a * 2 + ((f & fCY) ? 1 : 0); \
    if (t_ > 255) {                                 \
      f |= fCY;                                     \
      a = t_ & 0xFF;                                \
    } else {                                        \
      f &= ~fCY;                                    \
      a = t_;                                       \
    }                                               \
  }
#define RAR()                              \
  {                                        \
    const int32_t b_ = a & 1;              \
    a = (a >> 1) + ((f & fCY) ? 0x80 : 0); \
    if (b_)                                \
      f |= fCY;                            \
    else                                   \
      f &= ~fCY;                           \
  }
// Both tests look at A and F as they were before the instruction.
#define DAA()                                       \
  {                                                 \
    int32_t corr_ = 0;                              \
    if ((f & fCY) || a > 0x99) corr_ |= 0x60;       \
    if ((f & fAC) || (a & 0x0F) > 9) corr_ |= 0x06; \
    const int32_t cy_ = f & fCY;                    \
    const int32_t s_ = a + corr_;                   \
    set_szp(f, s_);                                 \
    if ((s_ ^ a ^ corr_) & 0x10) f |= fAC;          \
    if (cy_ || s_ > 255) f |= fCY;                  \
    a = s_ & 0xFF;                                  \
  }

// Stack and control transfer. PC is pushed unreduced: its low byte and bits 8 to 15.
#define PUSH(lo, hi)        \
  {                         \
    sp = (sp - 2) & 0xFFFF; \
    WR(sp, lo);             \
    WR(sp + 1, hi);         \
  }
#define POP_PC()                 \
  {                              \
    const int32_t lo_ = RD(sp);  \
    pc = RD(sp + 1) * 256 + lo_; \
    sp = (sp + 2) & 0xFFFF;      \
  }
#define JUMP()                      \
  {                                 \
    const int32_t lo_ = RD(pc + 1); \
    pc = RD(pc + 2) * 256 + lo_;    \
  }
#define CALL()                         \
  {                                    \
    const int32_t lo_ = RD(pc + 1);    \
    const int32_t hi_ = RD(pc + 2);    \
    pc += 3;                           \
    PUSH(pc & 0xFF, (pc >> 8) & 0xFF); \
    pc = hi_ * 256 + lo_;              \
  }

void Machine::i8080_do_opcodes(int32_t budget) {
  int32_t a = A, b = B, c = C, d = D, e = E, h = H, l = L, f = F;
  // PC grows past 0xFFFF between jumps; unsigned, so that growth is never undefined.
  uint32_t pc = static_cast<uint32_t>(PC);
  int32_t sp = SP;
  const int32_t fS = flag_S, fZ = flag_Z, f5 = flag_bit5, fAC = flag_AC;
  const int32_t f3 = flag_bit3, fP = flag_P, f1 = flag_bit1, fCY = flag_CY;
  uint32_t cycle_count = 0;
  bool all_ram = all_ram_mode();

  // Signed budget against unsigned count, as integers: a budget of 0 or less runs nothing.
  while (static_cast<int64_t>(budget) > static_cast<int64_t>(cycle_count)) {
    int32_t v, t;
    switch (RD(pc)) {
      case 0x00:  // NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x01:  // LXI B
        b = RD(pc + 2);
        c = RD(pc + 1);
        pc += 3;
        cycle_count += 10;
        break;
      case 0x02:  // STAX B
        WR2(c, b, a);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x03:  // INX B
        INX(b, c);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x04:  // INR B
        INR_DCR(b, b, b + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x05:  // DCR B
        INR_DCR(b, b, b - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x06:  // MVI B
        b = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x07:  // RLC
        RLC();
        pc += 1;
        cycle_count += 4;
        break;
      case 0x08:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x09:  // DAD B
        DAD(c, b);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x0A:  // LDAX B
        a = RD2(c, b);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x0B:  // DCX B
        DCX(b, c);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x0C:  // INR C
        INR_DCR(c, c, c + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x0D:  // DCR C
        INR_DCR(c, c, c - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x0E:  // MVI C
        c = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x0F:  // RRC
        RRC();
        pc += 1;
        cycle_count += 4;
        break;
      case 0x10:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x11:  // LXI D
        d = RD(pc + 2);
        e = RD(pc + 1);
        pc += 3;
        cycle_count += 10;
        break;
      case 0x12:  // STAX D
        WR2(e, d, a);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x13:  // INX D
        INX(d, e);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x14:  // INR D
        INR_DCR(d, d, d + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x15:  // DCR D
        INR_DCR(d, d, d - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x16:  // MVI D
        d = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x17:  // RAL
        RAL();
        pc += 1;
        cycle_count += 4;
        break;
      case 0x18:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x19:  // DAD D
        DAD(e, d);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x1A:  // LDAX D
        a = RD2(e, d);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x1B:  // DCX D
        DCX(d, e);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x1C:  // INR E
        INR_DCR(e, e, e + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x1D:  // DCR E
        INR_DCR(e, e, e - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x1E:  // MVI E
        e = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x1F:  // RAR
        RAR();
        pc += 1;
        cycle_count += 4;
        break;
      case 0x20:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x21:  // LXI H
        h = RD(pc + 2);
        l = RD(pc + 1);
        pc += 3;
        cycle_count += 10;
        break;
      case 0x22:  // SHLD
        v = RD(pc + 1);
        v += RD(pc + 2) * 256;
        WR(v, l);
        WR(v + 1, h);
        pc += 3;
        cycle_count += 16;
        break;
      case 0x23:  // INX H
        INX(h, l);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x24:  // INR H
        INR_DCR(h, h, h + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x25:  // DCR H
        INR_DCR(h, h, h - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x26:  // MVI H
        h = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x27:  // DAA
        DAA();
        pc += 1;
        cycle_count += 4;
        break;
      case 0x28:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x29:  // DAD H
        DAD(l, h);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x2A:  // LHLD
        v = RD(pc + 1);
        v += RD(pc + 2) * 256;
        l = RD(v);
        h = RD(v + 1);
        pc += 3;
        cycle_count += 16;
        break;
      case 0x2B:  // DCX H
        DCX(h, l);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x2C:  // INR L
        INR_DCR(l, l, l + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x2D:  // DCR L
        INR_DCR(l, l, l - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x2E:  // MVI L
        l = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x2F:  // CMA
        a ^= 0xFF;
        pc += 1;
        cycle_count += 4;
        break;
      case 0x30:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x31:  // LXI SP
        sp = RD(pc + 2) * 256;
        sp += RD(pc + 1);
        pc += 3;
        cycle_count += 10;
        break;
      case 0x32:  // STA
        v = RD(pc + 2);
        t = RD(pc + 1);
        WR2(t, v, a);
        pc += 3;
        cycle_count += 13;
        break;
      case 0x33:  // INX SP
        sp = sp == 0xFFFF ? 0 : sp + 1;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x34:  // INR M
        v = RD2(l, h);
        INR_DCR(v, t, v + 1);
        WR2(l, h, t);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x35:  // DCR M
        v = RD2(l, h);
        INR_DCR(v, t, v - 1);
        WR2(l, h, t);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x36:  // MVI M
        v = RD(pc + 1);
        WR2(l, h, v);
        pc += 2;
        cycle_count += 10;
        break;
      case 0x37:  // STC
        f |= fCY;
        pc += 1;
        cycle_count += 4;
        break;
      case 0x38:  // undocumented NOP
        pc += 1;
        cycle_count += 4;
        break;
      case 0x39:  // DAD SP
        DAD(sp & 0xFF, (sp >> 8) & 0xFF);
        pc += 1;
        cycle_count += 10;
        break;
      case 0x3A:  // LDA
        v = RD(pc + 2);
        t = RD(pc + 1);
        a = RD2(t, v);
        pc += 3;
        cycle_count += 13;
        break;
      case 0x3B:  // DCX SP
        sp = sp == 0 ? 0xFFFF : sp - 1;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x3C:  // INR A
        INR_DCR(a, a, a + 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x3D:  // DCR A
        INR_DCR(a, a, a - 1);
        pc += 1;
        cycle_count += 5;
        break;
      case 0x3E:  // MVI A
        a = RD(pc + 1);
        pc += 2;
        cycle_count += 7;
        break;
      case 0x3F:  // CMC
        f ^= fCY;
        pc += 1;
        cycle_count += 4;
        break;
      case 0x40:  // MOV B,B
        pc += 1;
        cycle_count += 5;
        break;
      case 0x41:  // MOV B,C
        b = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x42:  // MOV B,D
        b = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x43:  // MOV B,E
        b = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x44:  // MOV B,H
        b = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x45:  // MOV B,L
        b = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x46:  // MOV B,M
        b = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x47:  // MOV B,A
        b = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x48:  // MOV C,B
        c = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x49:  // MOV C,C
        pc += 1;
        cycle_count += 5;
        break;
      case 0x4A:  // MOV C,D
        c = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x4B:  // MOV C,E
        c = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x4C:  // MOV C,H
        c = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x4D:  // MOV C,L
        c = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x4E:  // MOV C,M
        c = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x4F:  // MOV C,A
        c = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x50:  // MOV D,B
        d = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x51:  // MOV D,C
        d = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x52:  // MOV D,D
        pc += 1;
        cycle_count += 5;
        break;
      case 0x53:  // MOV D,E
        d = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x54:  // MOV D,H
        d = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x55:  // MOV D,L
        d = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x56:  // MOV D,M
        d = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x57:  // MOV D,A
        d = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x58:  // MOV E,B
        e = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x59:  // MOV E,C
        e = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x5A:  // MOV E,D
        e = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x5B:  // MOV E,E
        pc += 1;
        cycle_count += 5;
        break;
      case 0x5C:  // MOV E,H
        e = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x5D:  // MOV E,L
        e = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x5E:  // MOV E,M
        e = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x5F:  // MOV E,A
        e = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x60:  // MOV H,B
        h = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x61:  // MOV H,C
        h = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x62:  // MOV H,D
        h = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x63:  // MOV H,E
        h = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x64:  // MOV H,H
        pc += 1;
        cycle_count += 5;
        break;
      case 0x65:  // MOV H,L
        h = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x66:  // MOV H,M
        h = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x67:  // MOV H,A
        h = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x68:  // MOV L,B
        l = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x69:  // MOV L,C
        l = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x6A:  // MOV L,D
        l = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x6B:  // MOV L,E
        l = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x6C:  // MOV L,H
        l = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x6D:  // MOV L,L
        pc += 1;
        cycle_count += 5;
        break;
      case 0x6E:  // MOV L,M
        l = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x6F:  // MOV L,A
        l = a;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x70:  // MOV M,B
        WR2(l, h, b);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x71:  // MOV M,C
        WR2(l, h, c);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x72:  // MOV M,D
        WR2(l, h, d);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x73:  // MOV M,E
        WR2(l, h, e);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x74:  // MOV M,H
        WR2(l, h, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x75:  // MOV M,L
        WR2(l, h, l);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x76:  // HLT
        pc += 1;
        cycle_count += 4;
        break;
      case 0x77:  // MOV M,A
        WR2(l, h, a);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x78:  // MOV A,B
        a = b;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x79:  // MOV A,C
        a = c;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x7A:  // MOV A,D
        a = d;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x7B:  // MOV A,E
        a = e;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x7C:  // MOV A,H
        a = h;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x7D:  // MOV A,L
        a = l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0x7E:  // MOV A,M
        a = RD2(l, h);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x7F:  // MOV A,A
        pc += 1;
        cycle_count += 5;
        break;
      case 0x80:  // ADD B
        ADD(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x81:  // ADD C
        ADD(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x82:  // ADD D
        ADD(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x83:  // ADD E
        ADD(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x84:  // ADD H
        ADD(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x85:  // ADD L
        ADD(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x86:  // ADD M
        v = RD2(l, h);
        ADD(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x87:  // ADD A
        ADD(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x88:  // ADC B
        ADC(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x89:  // ADC C
        ADC(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x8A:  // ADC D
        ADC(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x8B:  // ADC E
        ADC(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x8C:  // ADC H
        ADC(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x8D:  // ADC L
        ADC(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x8E:  // ADC M
        v = RD2(l, h);
        ADC(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x8F:  // ADC A
        ADC(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x90:  // SUB B
        SUB(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x91:  // SUB C
        SUB(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x92:  // SUB D
        SUB(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x93:  // SUB E
        SUB(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x94:  // SUB H
        SUB(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x95:  // SUB L
        SUB(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x96:  // SUB M
        v = RD2(l, h);
        SUB(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x97:  // SUB A
        SUB(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x98:  // SBB B
        SBB(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x99:  // SBB C
        SBB(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x9A:  // SBB D
        SBB(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x9B:  // SBB E
        SBB(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x9C:  // SBB H
        SBB(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x9D:  // SBB L
        SBB(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0x9E:  // SBB M
        v = RD2(l, h);
        SBB(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0x9F:  // SBB A
        SBB(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA0:  // ANA B
        ANA(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA1:  // ANA C
        ANA(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA2:  // ANA D
        ANA(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA3:  // ANA E
        ANA(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA4:  // ANA H
        ANA(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA5:  // ANA L
        ANA(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA6:  // ANA M
        v = RD2(l, h);
        ANA(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0xA7:  // ANA A
        ANA(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA8:  // XRA B
        XRA(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xA9:  // XRA C
        XRA(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xAA:  // XRA D
        XRA(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xAB:  // XRA E
        XRA(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xAC:  // XRA H
        XRA(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xAD:  // XRA L
        XRA(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xAE:  // XRA M
        v = RD2(l, h);
        XRA(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0xAF:  // XRA A
        XRA(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB0:  // ORA B
        ORA(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB1:  // ORA C
        ORA(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB2:  // ORA D
        ORA(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB3:  // ORA E
        ORA(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB4:  // ORA H
        ORA(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB5:  // ORA L
        ORA(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB6:  // ORA M
        v = RD2(l, h);
        ORA(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0xB7:  // ORA A
        ORA(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB8:  // CMP B
        CMP(b);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xB9:  // CMP C
        CMP(c);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xBA:  // CMP D
        CMP(d);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xBB:  // CMP E
        CMP(e);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xBC:  // CMP H
        CMP(h);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xBD:  // CMP L
        CMP(l);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xBE:  // CMP M
        v = RD2(l, h);
        CMP(v);
        pc += 1;
        cycle_count += 7;
        break;
      case 0xBF:  // CMP A
        CMP(a);
        pc += 1;
        cycle_count += 4;
        break;
      case 0xC0:  // RNZ
        if ((f & fZ) == 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xC1:  // POP B
        c = RD(sp);
        b = RD(sp + 1);
        sp = (sp + 2) & 0xFFFF;
        pc += 1;
        cycle_count += 10;
        break;
      case 0xC2:  // JNZ
        if ((f & fZ) == 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xC3:  // JMP
        JUMP();
        cycle_count += 10;
        break;
      case 0xC4:  // CNZ
        if ((f & fZ) == 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xC5:  // PUSH B
        PUSH(c, b);
        pc += 1;
        cycle_count += 11;
        break;
      case 0xC6:  // ADI
        v = RD(pc + 1);
        ADD(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xC7:  // RST 0
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x00;
        cycle_count += 11;
        break;
      case 0xC8:  // RZ
        if ((f & fZ) != 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xC9:  // RET
        POP_PC();
        cycle_count += 11;
        break;
      case 0xCA:  // JZ
        if ((f & fZ) != 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xCB:  // undocumented JMP
        JUMP();
        cycle_count += 10;
        break;
      case 0xCC:  // CZ
        if ((f & fZ) != 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xCD:  // CALL
        CALL();
        cycle_count += 17;
        break;
      case 0xCE:  // ACI
        v = RD(pc + 1);
        ADC(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xCF:  // RST 1
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x08;
        cycle_count += 11;
        break;
      case 0xD0:  // RNC
        if ((f & fCY) == 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xD1:  // POP D
        e = RD(sp);
        d = RD(sp + 1);
        sp = (sp + 2) & 0xFFFF;
        pc += 1;
        cycle_count += 10;
        break;
      case 0xD2:  // JNC
        if ((f & fCY) == 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xD3:  // OUT
        v = RD(pc + 1);
        do_output(static_cast<uint8_t>(v), static_cast<uint8_t>(a));
        all_ram = all_ram_mode();
        pc += 2;
        cycle_count += 10;
        break;
      case 0xD4:  // CNC
        if ((f & fCY) == 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xD5:  // PUSH D
        PUSH(e, d);
        pc += 1;
        cycle_count += 11;
        break;
      case 0xD6:  // SUI
        v = RD(pc + 1);
        SUB(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xD7:  // RST 2
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x10;
        cycle_count += 11;
        break;
      case 0xD8:  // RC
        if ((f & fCY) != 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xD9:  // undocumented RET
        POP_PC();
        cycle_count += 11;
        break;
      case 0xDA:  // JC
        if ((f & fCY) != 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xDB:  // IN
        v = RD(pc + 1);
        a = do_input(static_cast<uint8_t>(v)) & 0xFF;
        pc += 2;
        cycle_count += 10;
        break;
      case 0xDC:  // CC
        if ((f & fCY) != 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xDD:  // undocumented CALL
        CALL();
        cycle_count += 17;
        break;
      case 0xDE:  // SBI
        v = RD(pc + 1);
        SBB(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xDF:  // RST 3
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x18;
        cycle_count += 11;
        break;
      case 0xE0:  // RPO
        if ((f & fP) == 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xE1:  // POP H
        l = RD(sp);
        h = RD(sp + 1);
        sp = (sp + 2) & 0xFFFF;
        pc += 1;
        cycle_count += 10;
        break;
      case 0xE2:  // JPO
        if ((f & fP) == 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xE3:  // XTHL
        t = RD(sp);
        WR(sp, l);
        l = t;
        t = RD(sp + 1);
        WR(sp + 1, h);
        h = t;
        pc += 1;
        cycle_count += 18;
        break;
      case 0xE4:  // CPO
        if ((f & fP) == 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xE5:  // PUSH H
        PUSH(l, h);
        pc += 1;
        cycle_count += 11;
        break;
      case 0xE6:  // ANI
        v = RD(pc + 1);
        ANA(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xE7:  // RST 4
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x20;
        cycle_count += 11;
        break;
      case 0xE8:  // RPE
        if ((f & fP) != 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xE9:  // PCHL
        pc = h * 256 + l;
        cycle_count += 5;
        break;
      case 0xEA:  // JPE
        if ((f & fP) != 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xEB:  // XCHG
        t = d;
        d = h;
        h = t;
        t = e;
        e = l;
        l = t;
        pc += 1;
        cycle_count += 4;
        break;
      case 0xEC:  // CPE
        if ((f & fP) != 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xED:  // undocumented CALL
        CALL();
        cycle_count += 17;
        break;
      case 0xEE:  // XRI
        v = RD(pc + 1);
        XRA(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xEF:  // RST 5
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x28;
        cycle_count += 11;
        break;
      case 0xF0:  // RP
        if ((f & fS) == 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xF1:  // POP PSW
        f = RD(sp);
        a = RD(sp + 1);
        sp = (sp + 2) & 0xFFFF;
        pc += 1;
        cycle_count += 10;
        break;
      case 0xF2:  // JP
        if ((f & fS) == 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xF3:  // DI
        pc += 1;
        cycle_count += 4;
        break;
      case 0xF4:  // CP
        if ((f & fS) == 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xF5:  // PUSH PSW
        PUSH(f & 0xFF, a);
        pc += 1;
        cycle_count += 11;
        break;
      case 0xF6:  // ORI
        v = RD(pc + 1);
        ORA(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xF7:  // RST 6
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x30;
        cycle_count += 11;
        break;
      case 0xF8:  // RM
        if ((f & fS) != 0) {
          POP_PC();
          cycle_count += 11;
        } else {
          pc += 1;
          cycle_count += 5;
        }
        break;
      case 0xF9:  // SPHL
        sp = h * 256 + l;
        pc += 1;
        cycle_count += 5;
        break;
      case 0xFA:  // JM
        if ((f & fS) != 0) {
          JUMP();
        } else {
          pc += 3;
        }
        cycle_count += 10;
        break;
      case 0xFB:  // EI
        pc += 1;
        cycle_count += 4;
        break;
      case 0xFC:  // CM
        if ((f & fS) != 0) {
          CALL();
          cycle_count += 17;
        } else {
          pc += 3;
          cycle_count += 11;
        }
        break;
      case 0xFD:  // undocumented CALL
        CALL();
        cycle_count += 17;
        break;
      case 0xFE:  // CPI
        v = RD(pc + 1);
        CMP(v);
        pc += 2;
        cycle_count += 7;
        break;
      case 0xFF:  // RST 7
        pc += 1;
        PUSH(pc & 0xFF, (pc >> 8) & 0xFF);
        pc = 0x38;
        cycle_count += 11;
        break;
    }
  }

  A = a;
  B = b;
  C = c;
  D = d;
  E = e;
  H = h;
  L = l;
  F = f;
  PC = static_cast<int32_t>(pc);
  SP = sp;
  flag_S = fS;
  flag_Z = fZ;
  flag_bit5 = f5;
  flag_AC = fAC;
  flag_bit3 = f3;
  flag_P = fP;
  flag_bit1 = f1;
  flag_CY = fCY;
  total_cycles += cycle_count;
}

#undef RD
#undef WR
#undef RD2
#undef WR2
#undef ADD
#undef ADC
#undef CMP
#undef SUB
#undef SBB
#undef ANA
#undef XRA
#undef ORA
#undef INR_DCR
#undef INX
#undef DCX
#undef DAD
#undef RLC
#undef RRC
#undef RAL
#undef RAR
#undef DAA
#undef PUSH
#undef POP_PC
#undef JUMP
#undef CALL

}  // namespace zemtar
