// The disc's own CD-Text as tags: what names and tags the files when no database knows the disc.
#pragma once

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_tags.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

// The drive's CD-Text: the disc's title and performer as the album and its artist, each audio
// track's as its own, in UTF-8, with source "CD-Text". No tags at all when the disc has no title
// or performer.
DiscTags ReadDiscTexts(CDDrive& drive, const DiscLayout& disc);

}  // namespace pelorin::ripper
