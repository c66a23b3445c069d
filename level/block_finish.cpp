/*
 * Takes the marker's height once; block::onStart scales brightness by it.
 */
#include "level/block_finish.h"

void block_finish::onCreate()
{
    level_ymax = object().position().y;
}
