// USER's rectangle helpers.
#include <windows.h>

#include <algorithm>

extern "C" {

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT to, const RECT* from) {
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}
// A null pointer counts as empty, as does an inverted rectangle such as {5, 0, 2, 4}.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
    return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    *r = {r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}
// {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}. Inputs that do not overlap give an
// all-zero rectangle and FALSE.
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) r = RECT{};
    *out = r;
    return !IsRectEmpty(&r);
}
// An empty input is skipped rather than stretching the result toward it: {0, 0, 0, 0} with {5, 5,
// 8, 8} gives {5, 5, 8, 8}.
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    if (IsRectEmpty(a)) *out = IsRectEmpty(b) ? RECT{} : *b;
    else if (IsRectEmpty(b)) *out = *a;
    else
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(out);
}
// The right and bottom edges are excluded, so (10, 0) lies outside {0, 0, 10, 10}.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

}  // extern "C"
