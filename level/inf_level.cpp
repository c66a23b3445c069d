/*
 * Formats the level number that the ball works out in bell::onStart.
 */
#include "level/inf_level.h"

#include <string>

#include "level/bell.h"

void inf_level::onUpdate()
{
    text_.show(object().drawable().text.text, {bell::level_text},
               [] { return "L." + std::to_string(bell::level_text); });
}
