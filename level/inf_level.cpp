#include "level/inf_level.h"

#include <string>

#include "level/bell.h"

void inf_level::onUpdate()
{
    std::string& shown = object().drawable().text.text;
    if (!made_ || madeFrom_ != bell::level_text) {
        made_ = true;
        madeFrom_ = bell::level_text;
        madeText_ = "L." + std::to_string(bell::level_text);
    }
    if (shown != madeText_) {
        shown = madeText_;
    }
}
