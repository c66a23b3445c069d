#include "level/inf_level.h"

#include <string>

#include "level/bell.h"

void inf_level::onUpdate()
{
    object().drawable().text.text = "L." + std::to_string(bell::level_text);
}
