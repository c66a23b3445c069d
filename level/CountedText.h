// A HUD label's text, made again only when the counts it is made from
// change. The labels are set every frame, and making their strings each
// time was a share of a busy level's tick. The text is put back every frame
// all the same, in case something else wrote over it.
#pragma once

#include <array>
#include <string>

template <std::size_t N> class CountedText {
public:
    // Sets `shown` to what `make` gives for `counts`, calling it only when
    // they differ from the last ones.
    template <class Make> void show(std::string& shown, const std::array<int, N>& counts, Make make)
    {
        if (!made_ || counts != counts_) {
            made_ = true;
            counts_ = counts;
            text_ = make();
        }
        if (shown != text_) {
            shown = text_;
        }
    }

private:
    bool made_ = false;
    std::array<int, N> counts_{};
    std::string text_;
};
