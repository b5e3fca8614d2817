#pragma once

namespace orvelle {

// Which of the window's two themes is in use.
enum class ThemeMode { light, dark, system };

}  // namespace orvelle
