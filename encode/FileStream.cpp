#include "encode/FileStream.h"

#include <new>

namespace {

// The stream reads, writes, seeks and sizes the file through its handle;
// what the encoders never ask of a stream is refused.
class FileStream final : public IStream {
 public:
  FileStream(HANDLE file, DWORD* writeError) : file_(file), writeError_(writeError) {}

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
    DWORD done = 0;
    const BOOL ok = ReadFile(file_, data, count, &done, nullptr);
    if (read != nullptr) *read = done;
    if (!ok) return STG_E_READFAULT;
    return done < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override {
    DWORD done = 0;
    const BOOL ok = WriteFile(file_, data, count, &done, nullptr);
    if (written != nullptr) *written = done;
    if (ok && done == count) return S_OK;
    // A write that took less than it was given found the disk full.
    const DWORD error = Keep(ok ? ERROR_DISK_FULL : GetLastError());
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? STG_E_MEDIUMFULL
                                                                       : STG_E_WRITEFAULT;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override {
    // STREAM_SEEK_SET, _CUR and _END are FILE_BEGIN, _CURRENT and _END.
    LARGE_INTEGER now{};
    if (origin > STREAM_SEEK_END || !SetFilePointerEx(file_, move, &now, origin)) {
      return STG_E_INVALIDFUNCTION;
    }
    if (position != nullptr) position->QuadPart = static_cast<ULONGLONG>(now.QuadPart);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    LARGE_INTEGER here{};
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size.QuadPart);
    const LARGE_INTEGER none{};
    if (!SetFilePointerEx(file_, none, &here, FILE_CURRENT) ||
        !SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_)) {
      Keep(GetLastError());
      return STG_E_MEDIUMFULL;
    }
    return SetFilePointerEx(file_, here, nullptr, FILE_BEGIN) ? S_OK : STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  // Written through the handle, the data is the file's at once.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  // A stream of the file's size with no name: the file's name is not the
  // stream's business.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) return STG_E_ACCESSDENIED;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    *clone = nullptr;
    return E_NOTIMPL;
  }

 private:
  // The first failure is the one that ended the save.
  DWORD Keep(DWORD error) {
    if (*writeError_ == 0) *writeError_ = error;
    return error;
  }

  HANDLE file_;
  DWORD* writeError_;
  LONG references_ = 1;
};

}  // namespace

IStream* CreateFileStream(HANDLE file, DWORD* writeError) {
  return new (std::nothrow) FileStream(file, writeError);
}
