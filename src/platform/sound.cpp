// The speaker: every tone rings the back end's bell once; the tone's length is the caller's
// delay.
#include "platform/sound.h"

#include "platform/machine.h"

namespace platform {

void sound(unsigned frequencyHz) {
    if (frequencyHz > 0) backend().bell();
}

void nosound() {}

}  // namespace platform
