#pragma once
#include <cstdint>

// The fixed values of the project file's container.
namespace projectformat {
constexpr char kMagic[] = "##NewTolvandrix##";
constexpr uint32_t kMagicLength = 17;
constexpr uint32_t kHeaderLength = 20;
// The byte every body byte is XOR-ed with when this library saves.
constexpr uint8_t kScrambleByte = 0xA5;
} // namespace projectformat
