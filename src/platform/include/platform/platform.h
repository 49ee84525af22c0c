// The stand-in PC: the DOS, BIOS, video, mouse, graphics and console services the program uses.
// This is the only header of the platform library that the program's modules include.
#pragma once

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
