#pragma once
// The setup dialog's template (asset 102): an extended dialog template with the
// window header, the font and the nine controls in tab order.
#include <cstdint>
#include <vector>

std::vector<uint8_t> setup_dialog_template_bytes();
