// Closes kernel handles, find handles, registry keys and modules when they go
// out of scope.
#pragma once

#include "win.h"

// Sole owner of one handle; Traits tells which values are real handles and how to close one.
// Copying is deleted because two owners would close the same handle twice.
template <typename Traits> class Scoped {
  public:
    using Handle = typename Traits::Handle;

    Scoped() = default;
    explicit Scoped(Handle h) : handle_(h) {}
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { reset(); }

    bool valid() const { return Traits::valid(handle_); }
    Handle get() const { return handle_; }
    // For calls that store a new handle through a pointer, as the registry functions do. The old
    // one is closed first, since the call would overwrite it.
    Handle* receive() {
        reset();
        return &handle_;
    }
    // Hands the handle to another owner, which closes it.
    Handle release() {
        Handle h = handle_;
        // Emptied so that the destructor does not close what the caller now owns.
        handle_ = Handle();
        return h;
    }
    // h must not be the handle already held, which is closed before h is stored.
    void reset(Handle h = Handle()) {
        if (Traits::valid(handle_))
            Traits::close(handle_);
        handle_ = h;
    }

  private:
    Handle handle_ = Handle();
};

// Kernel calls report failure with either NULL or INVALID_HANDLE_VALUE.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
// Kept apart from the kernel handles because a search handle must be closed by FindClose, not
// CloseHandle.
struct FindHandleTraits {
    using Handle = HANDLE;
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
struct RegistryKeyTraits {
    using Handle = HKEY;
    static bool valid(HKEY k) { return k != nullptr; }
    static void close(HKEY k) { RegCloseKey(k); }
};
struct LibraryTraits {
    using Handle = HMODULE;
    static bool valid(HMODULE m) { return m != nullptr; }
    static void close(HMODULE m) { FreeLibrary(m); }
};

using ScopedHandle = Scoped<KernelHandleTraits>;
using ScopedFind = Scoped<FindHandleTraits>;
using ScopedKey = Scoped<RegistryKeyTraits>;
using ScopedLibrary = Scoped<LibraryTraits>;
