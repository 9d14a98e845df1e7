// Address text parts.
#include "misc/address.h"

std::string GetZone(std::string_view A) {
  size_t c = A.find(':');
  return std::string(c == std::string_view::npos ? A : A.substr(0, c));
}

std::string GetNet(std::string_view A) {
  size_t c = A.find(':');
  if (c != std::string_view::npos) A = A.substr(c + 1);
  size_t s = A.find('/');
  return std::string(s == std::string_view::npos ? A : A.substr(0, s));
}

std::string GetNode(std::string_view A) {
  size_t s = A.find('/');
  if (s != std::string_view::npos) A = A.substr(s + 1);
  size_t d = A.find('.');
  return std::string(d == std::string_view::npos ? A : A.substr(0, d));
}

std::string GetPoint(std::string_view A) {
  size_t d = A.find('.');
  return std::string(d == std::string_view::npos ? A : A.substr(d + 1));
}

std::string AddrText(long long zone, long long net, long long node, long long point) {
  return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node) + "." +
         std::to_string(point);
}
