#include "host/windows/FixedMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

class FixedMemoryStream final : public IStream {
 public:
  FixedMemoryStream(std::unique_ptr<unsigned char[]> bytes, std::size_t capacity)
      : bytes_(std::move(bytes)), capacity_(capacity) {}

  void Rewind() { size_ = position_ = 0; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_ISequentialStream) &&
        !IsEqualIID(id, IID_IStream)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG count, ULONG* read) override {
    const std::size_t done =
        position_ < size_ ? std::min<std::size_t>(count, size_ - position_) : 0;
    std::memcpy(data, bytes_.get() + position_, done);
    position_ += done;
    if (read != nullptr) *read = static_cast<ULONG>(done);
    return done < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override {
    if (written != nullptr) *written = 0;
    if (position_ > capacity_ || count > capacity_ - position_) return STG_E_MEDIUMFULL;
    std::memcpy(bytes_.get() + position_, data, count);
    position_ += count;
    size_ = std::max(size_, position_);
    if (written != nullptr) *written = count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override {
    long long base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<long long>(position_); break;
      case STREAM_SEEK_END: base = static_cast<long long>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const long long target = base + move.QuadPart;
    // Past the end is allowed, as in a file; a write there fails if it
    // does not fit.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::size_t>(target);
    if (position != nullptr) position->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > capacity_) return STG_E_MEDIUMFULL;
    if (size.QuadPart > size_) std::memset(bytes_.get() + size_, 0, size.QuadPart - size_);
    size_ = static_cast<std::size_t>(size.QuadPart);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    *clone = nullptr;
    return E_NOTIMPL;
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  LONG references_ = 1;
};

}  // namespace

IStream* CreateFixedMemoryStream(std::size_t capacity) {
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[capacity]);
  if (!bytes) return nullptr;
  // Touched once now, so that the first save does not pay for the pages.
  std::memset(bytes.get(), 0, capacity);
  return new (std::nothrow) FixedMemoryStream(std::move(bytes), capacity);
}

void RewindFixedMemoryStream(IStream* stream) { static_cast<FixedMemoryStream*>(stream)->Rewind(); }
