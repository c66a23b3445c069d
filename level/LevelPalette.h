// The level palette: the colour numbers a level may give its blocks and its
// background, index 0 black and 1 to 7 the seven block colours, each as red,
// green and blue. Blocks and background lines both colour from it.
#pragma once

namespace levelPalette {

inline constexpr int kCount = 8;

inline constexpr float colors[kCount][3] = {
    {0.0f, 0.0f, 0.0f},
    {0.03246468f, 0.6784314f, 0.007843127f},
    {0.6690993f, 0.6792453f, 0.009611944f},
    {0.007843127f, 0.6648791f, 0.6784314f},
    {0.007843127f, 0.08335766f, 0.6784314f},
    {0.4727797f, 0.007843127f, 0.6784314f},
    {0.6784314f, 0.0902192f, 0.007843127f},
    {0.6784314f, 0.007843127f, 0.2206824f},
};

} // namespace levelPalette
