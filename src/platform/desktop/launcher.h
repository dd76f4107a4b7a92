#pragma once

/// Starts the desktop's application for a URL, which `platform::openUrl` loads on the first
/// launch. GIO passes a URL on as it is, which Qt's services cannot; but GIO and the libraries
/// behind it take a megabyte and a half of every process that loads them, and most starts launch
/// nothing. The module links none of our libraries, so only plain data crosses this line. Main
/// thread.
namespace desktop {

enum class Launch { Started, NoApplication, Failed };

constexpr char kModuleName[] = "desktop_module";
constexpr char kLaunchName[] = "launchUrl";
/// The URL's text as it is, in UTF-8, and its scheme.
using LaunchUrl = Launch (*)(const char *scheme, const char *url);

} // namespace desktop
