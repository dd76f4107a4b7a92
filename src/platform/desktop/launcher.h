#pragma once

/// Starts the desktop's application for a URL, which `platform::openUrl` loads on the first
/// launch. GIO passes a URL on as it is, which Qt's services cannot; but GIO and the libraries
/// behind it take a megabyte and a half of every process that loads them, and most starts launch
/// nothing. The module links none of our libraries, so only plain data crosses this line. Main
/// thread.
namespace desktop {

enum class Launch { Started, NotAnApplication, Failed };

constexpr char kModuleName[] = "desktop_module";
constexpr char kEntryName[] = "launchEntry";
/// Starts the application of the desktop entry at `path`, in the file system's encoding, on the
/// URL's text as it is, in UTF-8. That entry and no other: the caller has chosen it, and asking the
/// desktop again could start another. `searchPath` is the PATH in which the caller found the
/// entry's program, and the PATH in which the launch looks for it, so that it is the same one.
using LaunchEntry = Launch (*)(const char *path, const char *url, const char *searchPath);

} // namespace desktop
