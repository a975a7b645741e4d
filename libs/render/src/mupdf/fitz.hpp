#pragma once
// The rasteriser's C interface. Its errors unwind with longjmp: code between fz_try and
// fz_catch holds no object with a destructor, and no C++ exception may leave a callback.

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}
