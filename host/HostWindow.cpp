/*
 * Registers a plain window class and shows one window of it, leaving every message to
 * DefWindowProcW. There is no message loop here, so the window reacts to posted input only while
 * something else on this thread dispatches messages, as a modal dialog does.
 */
#include "host/HostWindow.h"

namespace {

constexpr wchar_t kWindowClass[] = L"PevrosaHostWindow";

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateHostWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour is passed as its index plus one, so that index 0 differs from a null brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when already registered

  const HWND window = CreateWindowExW(0, kWindowClass, L"pevrosa-host", WS_OVERLAPPEDWINDOW, 0, 0,
                                      360, 300, nullptr, nullptr, instance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOWNORMAL);
    // Paints the window right away, without waiting for a message loop.
    UpdateWindow(window);
  }
  return window;
}
