// A byte-for-byte copy of a machine's state, to restore it or to find what changed.
// Shared by the bad-input test and the fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace zemtar::testing {

class MachineImage {
 public:
  struct Field {
    const char* name;
    size_t offset;
    size_t size;
  };

  // The operand cells of the accessors: scratch that any memory or flag access rewrites.
  static const std::set<std::string>& operand_cells() {
    static const std::set<std::string> cells = {"wflags_index",  "wflags_value", "rflags_index",
                                                "rflags_result", "wmem_addr",    "wmem_value",
                                                "rmem_addr",     "rmem_value"};
    return cells;
  }

  MachineImage() = default;
  explicit MachineImage(const Machine& m) { capture(m); }

  void capture(const Machine& m) {
    const auto* p = reinterpret_cast<const unsigned char*>(&m);
    bytes_.assign(p, p + sizeof(Machine));
    if (m.screen_bitmap)
      pixels_.assign(m.screen_bitmap->pixels, m.screen_bitmap->pixels + kPixels);
    else
      pixels_.clear();
    bios_path_ = m.bios_path;
  }

  // Puts the captured state into m (which may be another machine); m keeps its own bitmap
  // object, which takes the captured pixels, and its own frontend.
  void restore(Machine& m) const {
    Frontend* const frontend = m.frontend();
    auto* p = reinterpret_cast<unsigned char*>(&m);
    for (const auto& [begin, end] : plain_ranges(m))
      std::memcpy(p + begin, bytes_.data() + begin, end - begin);
    if (m.screen_bitmap && !pixels_.empty())
      std::memcpy(m.screen_bitmap->pixels, pixels_.data(), kPixels * sizeof(uint32_t));
    if (m.bios_path != bios_path_) m.bios_path = bios_path_;
    m.set_frontend(frontend);
  }

  // As restore, but the fields in skip ("screen_bitmap": the pixels) stay as m has them: for a
  // caller that knows that nothing since the last full restore can have touched them.
  void restore_except(Machine& m, const std::set<std::string>& skip) const {
    Frontend* const frontend = m.frontend();
    auto* p = reinterpret_cast<unsigned char*>(&m);
    const Layout& layout = layout_of(m);
    for (const Field& f : layout.fields) {
      const std::string_view name = f.name;
      if (skip.count(f.name)) continue;
      if (name == "screen_bitmap") {
        if (m.screen_bitmap && !pixels_.empty())
          std::memcpy(m.screen_bitmap->pixels, pixels_.data(), kPixels * sizeof(uint32_t));
      } else if (name == "bios_path") {
        if (m.bios_path != bios_path_) m.bios_path = bios_path_;
      } else {
        std::memcpy(p + f.offset, bytes_.data() + f.offset, f.size);
      }
    }
    for (const auto& [begin, end] : layout.gaps)
      std::memcpy(p + begin, bytes_.data() + begin, end - begin);
    m.set_frontend(frontend);
  }

  // The tables that only a reset or a start writes, and the picture: what a run or a load on
  // demand never touches, and what costs most to copy and compare.
  static const std::set<std::string>& fixed_tables() {
    static const std::set<std::string> names = {"color_table", "bios_buffer", "screen_bitmap"};
    return names;
  }

  // The fields in which m differs from the captured state, skipping the names in ignore
  // ("screen_bitmap" compares the pixels). Bytes outside every named field (padding, fields
  // added later) count too, as "bytes at offset N"; the private frontend pointer does not.
  std::vector<std::string> differences(const Machine& m,
                                       const std::set<std::string>& ignore = {}) const {
    std::vector<std::string> out;
    const auto* p = reinterpret_cast<const unsigned char*>(&m);
    const Layout& layout = layout_of(m);
    for (const Field& f : layout.fields) {
      const std::string name = f.name;
      if (ignore.count(name)) continue;
      if (name == "screen_bitmap") {
        const bool has = m.screen_bitmap != nullptr;
        if (has != !pixels_.empty() || (has && std::memcmp(m.screen_bitmap->pixels, pixels_.data(),
                                                           kPixels * sizeof(uint32_t)) != 0))
          out.push_back(name);
      } else if (name == "bios_path") {
        if (m.bios_path != bios_path_) out.push_back(name);
      } else if (std::memcmp(p + f.offset, bytes_.data() + f.offset, f.size) != 0) {
        out.push_back(first_difference(name, p, f));
      }
    }
    for (const auto& [begin, end] : layout.gaps) {
      if (std::memcmp(p + begin, bytes_.data() + begin, end - begin) == 0) continue;
      for (size_t i = begin; i < end; ++i) {
        if (p[i] == bytes_[i]) continue;
        // The private frontend pointer may differ between two machines; it is not state.
        const size_t w = i & ~(alignof(Frontend*) - 1);
        const Frontend* v = nullptr;
        if (w + sizeof v <= sizeof(Machine)) std::memcpy(&v, p + w, sizeof v);
        if (v != nullptr && v == m.frontend()) {
          i = w + sizeof v - 1;
          continue;
        }
        out.push_back("bytes at offset " + std::to_string(i));
        break;
      }
    }
    return out;
  }

  // A readable list for a failure message.
  static std::string join(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? "(none)" : s;
  }

  struct Layout {
    std::vector<Field> fields;
    std::vector<std::pair<size_t, size_t>> gaps;  // bytes no field covers
  };

  // The layout is the same for every machine; it is worked out once.
  static const Layout& layout_of(const Machine& m) {
    static const Layout layout = [&] {
      Layout l;
      l.fields = fields(m);
      std::vector<bool> named(sizeof(Machine), false);
      for (const Field& f : l.fields)
        for (size_t i = f.offset; i < f.offset + f.size; ++i) named[i] = true;
      for (size_t i = 0; i < sizeof(Machine);) {
        if (named[i]) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < sizeof(Machine) && !named[j]) ++j;
        l.gaps.push_back({i, j});
        i = j;
      }
      return l;
    }();
    return layout;
  }

  static std::vector<Field> fields(const Machine& m) {
    const auto* base = reinterpret_cast<const unsigned char*>(&m);
    auto at = [&](const char* name, const void* field, size_t size) {
      return Field{name, static_cast<size_t>(static_cast<const unsigned char*>(field) - base),
                   size};
    };
#define ZEMTAR_FIELD(x) at(#x, &m.x, sizeof m.x)
    return {ZEMTAR_FIELD(A),
            ZEMTAR_FIELD(B),
            ZEMTAR_FIELD(C),
            ZEMTAR_FIELD(D),
            ZEMTAR_FIELD(E),
            ZEMTAR_FIELD(H),
            ZEMTAR_FIELD(L),
            ZEMTAR_FIELD(F),
            ZEMTAR_FIELD(PC),
            ZEMTAR_FIELD(SP),
            ZEMTAR_FIELD(flag_S),
            ZEMTAR_FIELD(flag_Z),
            ZEMTAR_FIELD(flag_bit5),
            ZEMTAR_FIELD(flag_AC),
            ZEMTAR_FIELD(flag_bit3),
            ZEMTAR_FIELD(flag_P),
            ZEMTAR_FIELD(flag_bit1),
            ZEMTAR_FIELD(flag_CY),
            ZEMTAR_FIELD(flags_table),
            ZEMTAR_FIELD(wflags_index),
            ZEMTAR_FIELD(wflags_value),
            ZEMTAR_FIELD(rflags_index),
            ZEMTAR_FIELD(rflags_result),
            ZEMTAR_FIELD(ram),
            ZEMTAR_FIELD(wmem_addr),
            ZEMTAR_FIELD(wmem_value),
            ZEMTAR_FIELD(rmem_addr),
            ZEMTAR_FIELD(rmem_value),
            ZEMTAR_FIELD(bios_buffer),
            ZEMTAR_FIELD(vram),
            ZEMTAR_FIELD(ports),
            ZEMTAR_FIELD(key_matrix),
            ZEMTAR_FIELD(color_table),
            ZEMTAR_FIELD(screen_cache),
            ZEMTAR_FIELD(screen_bitmap),
            ZEMTAR_FIELD(last_draw_changed),
            ZEMTAR_FIELD(drawn_rows),
            ZEMTAR_FIELD(file_buffer),
            ZEMTAR_FIELD(loaded_size),
            ZEMTAR_FIELD(warm_sp),
            ZEMTAR_FIELD(warm_pc),
            ZEMTAR_FIELD(basic_start_var),
            ZEMTAR_FIELD(basic_end_var),
            ZEMTAR_FIELD(paused),
            ZEMTAR_FIELD(frame_rate),
            ZEMTAR_FIELD(cycles_per_frame),
            ZEMTAR_FIELD(first_activation),
            ZEMTAR_FIELD(bios_path),
            ZEMTAR_FIELD(total_cycles),
            ZEMTAR_FIELD(keyboard_reads)};
#undef ZEMTAR_FIELD
  }

 private:
  static constexpr size_t kPixels = ScreenBitmap::kWidth * ScreenBitmap::kHeight;

  // Every byte range but the two members that own memory (the bitmap and the path).
  static std::vector<std::pair<size_t, size_t>> plain_ranges(const Machine& m) {
    const auto* base = reinterpret_cast<const unsigned char*>(&m);
    size_t skip[2][2] = {
        {static_cast<size_t>(reinterpret_cast<const unsigned char*>(&m.screen_bitmap) - base),
         sizeof m.screen_bitmap},
        {static_cast<size_t>(reinterpret_cast<const unsigned char*>(&m.bios_path) - base),
         sizeof m.bios_path}};
    if (skip[0][0] > skip[1][0]) std::swap(skip[0], skip[1]);
    return {{0, skip[0][0]},
            {skip[0][0] + skip[0][1], skip[1][0]},
            {skip[1][0] + skip[1][1], sizeof(Machine)}};
  }

  std::string first_difference(const std::string& name, const unsigned char* p,
                               const Field& f) const {
    if (f.size <= 8) return name;
    for (size_t i = 0; i < f.size; ++i)
      if (p[f.offset + i] != bytes_[f.offset + i])
        return name + " (from byte " + std::to_string(i) + ")";
    return name;
  }

  std::vector<unsigned char> bytes_;
  std::vector<uint32_t> pixels_;
  std::string bios_path_;
};

}  // namespace zemtar::testing
