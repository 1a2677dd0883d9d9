#pragma once

// What Horavel and the client say to each other through the window registry.
namespace velmora::servertime {

// Horavel's window, found by the client that started it.
inline constexpr const char* kHoravelCaption = "GetHoravel";
// The client's main window; its handle is the client's process id.
inline constexpr const char* kMainWindowCaption = "Velmora";
// Client -> Horavel: wparam = the main window's handle. Horavel -> client:
// wparam = server date yyyymmdd, lparam = clock offset in seconds.
inline constexpr int kServerTimeMessage = 1912;

}  // namespace velmora::servertime
