// What passes between the host and the media handlers.
#pragma once

namespace ferrolink {

struct MediaInitRecord;
struct ActionEventRecord;
struct NewSpriteRecord;

}  // namespace ferrolink
