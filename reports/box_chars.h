// SPDX-License-Identifier: MIT
// The code-page-437 bytes of the figure box, shared by the start lines of the pages
// and of the console look-up.
#pragma once

namespace turfbook {

inline constexpr char kBoxVertical = '\xB3';       // │
inline constexpr char kBoxHorizontal = '\xC4';     // ─
inline constexpr char kBoxTopLeft = '\xDA';        // ┌
inline constexpr char kBoxTopDivider = '\xC2';     // ┬
inline constexpr char kBoxTopRight = '\xBF';       // ┐
inline constexpr char kBoxLayoffLeft = '\xC3';     // ├
inline constexpr char kBoxLayoffRight = '\xB4';    // ┤
inline constexpr char kBoxBottomLeft = '\xC0';     // └
inline constexpr char kBoxBottomDivider = '\xC1';  // ┴
inline constexpr char kBoxBottomRight = '\xD9';    // ┘

}  // namespace turfbook
