/*
 * Implements a stream over a growable byte vector. Reading, writing and seeking share one
 * position, which may lie beyond the last byte but never beyond the size cap; only Write and
 * SetSize change the length.
 */
#include "platform/com/memory_stream.h"

#include "platform/com/com_object.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Streams larger than this are refused rather than grown.
constexpr uint64_t kMaxStreamBytes = 256u << 20;

class MemoryStream : public ComObjectRoot, public IStream {
 public:
  explicit MemoryStream(IUnknown* outer) : ComObjectRoot(outer) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT Read(void* into, ULONG bytes, ULONG* read) override {
    if (!into && bytes) return E_POINTER;
    // The position can be past the end after a Seek or a shrinking SetSize; zero is used then, as
    // the subtraction would wrap round.
    size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    size_t count = std::min<size_t>(bytes, available);
    if (count) std::memcpy(into, bytes_.data() + position_, count);
    position_ += count;
    if (read) *read = static_cast<ULONG>(count);
    return count == bytes ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* from, ULONG bytes, ULONG* written) override {
    if (!from && bytes) return E_POINTER;
    if (position_ + bytes > kMaxStreamBytes) return E_OUTOFMEMORY;
    // A write past the end fills the gap with zeros: with 4 bytes held and the position at 10,
    // writing 2 makes the length 12 and bytes 4 to 9 zero.
    if (position_ + bytes > bytes_.size()) bytes_.resize(position_ + bytes);
    if (bytes) std::memcpy(bytes_.data() + position_, from, bytes);
    position_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override {
    int64_t base = origin == 0   ? 0
                   : origin == 1 ? static_cast<int64_t>(position_)
                   : origin == 2 ? static_cast<int64_t>(bytes_.size())
                                 : -1;
    // Only an unknown origin gives -1, as the position and the length are never negative.
    if (base < 0) return E_INVALIDARG;
    int64_t target = base + offset;
    if (target < 0 || static_cast<uint64_t>(target) > kMaxStreamBytes) return E_INVALIDARG;
    position_ = static_cast<size_t>(target);
    if (position) *position = position_;
    return S_OK;
  }

  HRESULT SetSize(uint64_t size) override {
    if (size > kMaxStreamBytes) return E_OUTOFMEMORY;
    // position_ stays where it is, even when the stream becomes shorter than that.
    bytes_.resize(static_cast<size_t>(size));
    return S_OK;
  }

 private:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IStream ? static_cast<IStream*>(this) : nullptr;
  }

  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace

HRESULT CreateMemoryStream(IStream** out) {
  return CreateComObject<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out));
}
