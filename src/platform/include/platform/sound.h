// The speaker: a tone starts with sound and stops with nosound. The back end rings its bell.
#pragma once

namespace platform {

void sound(unsigned frequencyHz);
void nosound();

}  // namespace platform
