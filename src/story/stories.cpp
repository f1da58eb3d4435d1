/*
 * Registers a story's line list under its field name.
 */
#include "story/stories.h"

UW_DESCRIBE(stories, uw::NoBase) { d.field("instructions", &stories::instructions); }
