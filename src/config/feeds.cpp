// Feed table storage.
#include "config/feeds.h"

FeedRec AddressRec[MAXFEEDS + 1];

void ClearFeeds() {
  for (FeedRec& f : AddressRec) f = FeedRec{};
}
