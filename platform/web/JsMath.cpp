// The page's Math.sin and Math.cos in place of the C library's: theirs
// bring the argument reduction for huge angles, tables and all, a large
// share of the wasm. The browsers' results are as close (within an ulp) but
// not always the same bits; nothing the page computes from an angle is
// compared bit for bit with another build (the bot's proofs run natively
// and in the editor's worker, which keep the C library's).
#include "platform/web/JsImports.h"

extern "C" {

double sin(double x)
{
    return js_sin(x);
}

double cos(double x)
{
    return js_cos(x);
}

float sinf(float x)
{
    return static_cast<float>(js_sin(x));
}

float cosf(float x)
{
    return static_cast<float>(js_cos(x));
}
}
