#include "level/inf_kit.h"

#include "level/bell.h"

void inf_kit::onUpdate()
{
    std::string& shown = object().drawable().text.text;
    if (made_ && madeFrom_[0] == bell::kit_bay_3 && madeFrom_[1] == bell::kit_n && madeFrom_[2] == bell::kit_bay_n) {
        if (shown != madeText_) {
            shown = madeText_;
        }
        return;
    }
    s1 = bell::kit_bay_3 > 0 ? std::to_string(bell::kit_bay_3) : std::string();
    s2 = bell::kit_n > 0 && !s1.empty() ? "+" : "";
    s3 = bell::kit_n > 0 ? std::to_string(bell::kit_n) : std::string();
    if (s1.empty() && s3.empty()) {
        s3 = "0";
    }
    s4 = bell::kit_bay_n > 0 ? "(" + std::to_string(bell::kit_bay_n) + ")" : std::string();
    madeText_ = s1 + s2 + s3 + s4;
    shown = madeText_;
    made_ = true;
    madeFrom_[0] = bell::kit_bay_3;
    madeFrom_[1] = bell::kit_n;
    madeFrom_[2] = bell::kit_bay_n;
}
