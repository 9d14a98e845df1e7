// The disposition of an exported message: a kill-sent message is erased,
// any other marked sent, each with its result line and its names line.
#pragma once
#include <string>

#include "config/feeds.h"
#include "netmail/message.h"
#include "netmail/routing.h"

// Erases or marks the message (in test mode neither) and writes its lines;
// feed is the feed that carried it.  marked is set once the erasure or the
// mark stands, so that a failure in the lines after it is told apart from
// one before it.
void Dispose(StoredMessage& msg, const std::string& msgNum, const RouteDecision& route,
             const FeedRec& feed, bool testMode, bool& marked);
