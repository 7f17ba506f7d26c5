// Takes values off the front of a fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace greetpad {

// Each read moves data_ and size_ together, so running out never fails: Byte gives 0, Bytes
// returns fewer than asked, and Word fills with zeros (1, 2, then nothing gives 0x01020000). The
// caller's buffer must outlive the object.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return size_ > 0 ? (--size_, *data_++) : 0; }
  std::uint32_t Word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return value;
  }
  std::string Bytes(std::size_t count) {
    count = count < size_ ? count : size_;
    std::string bytes(reinterpret_cast<const char*>(data_), count);
    data_ += count;
    size_ -= count;
    return bytes;
  }
  std::string Rest() { return Bytes(size_); }
  bool Empty() const { return size_ == 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace greetpad
