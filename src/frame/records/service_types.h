// Every type that a host service or a component call takes.
#pragma once

#include "frame/records/atoms.h"
#include "frame/records/components.h"
#include "frame/records/curves.h"
#include "frame/records/effects.h"
#include "frame/records/image_codec.h"
#include "frame/records/media_handler.h"
#include "frame/records/movies.h"
#include "frame/records/sound.h"
#include "frame/records/system.h"
#include "frame/records/tweens.h"
