// Parts of a FidoNet address text zone:net/node.point.  Each looks only at
// the first ":", "/" and "." and returns text; callers convert it.
#pragma once
#include <string>
#include <string_view>

// The text before the first ":"; all of A without one.
std::string GetZone(std::string_view A);
// After the first ":" (if any), the text before the first "/".
std::string GetNet(std::string_view A);
// After the first "/" (if any), the text before the first ".".
std::string GetNode(std::string_view A);
// The text after the first "."; all of A without one.
std::string GetPoint(std::string_view A);

// zone:net/node.point in plain decimal, the point always written.
std::string AddrText(long long zone, long long net, long long node, long long point);
