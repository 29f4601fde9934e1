#pragma once
// The shared body, Thoth's ibis head, the sphinx statue and the logos.
#include <string>

#include "output.h"

namespace content {

void makeBody(Output& out);
void makeThothHead(Output& out);
void makeSphinx(Output& out);
void makeLogos(const std::string& dir);

}  // namespace content
