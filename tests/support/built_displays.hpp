#pragma once
// Which display modules this build made, as the build tells the tests that run them
// (NUMLAB_HAVE_<NAME>_DISPLAY): a build without a display's library skips its runs.

namespace numlab::testing {

#ifdef NUMLAB_HAVE_TERMINAL_DISPLAY
inline constexpr bool kTerminalBuilt = true;
#else
inline constexpr bool kTerminalBuilt = false;
#endif
#ifdef NUMLAB_HAVE_WINDOW_DISPLAY
inline constexpr bool kWindowBuilt = true;
#else
inline constexpr bool kWindowBuilt = false;
#endif

}  // namespace numlab::testing
