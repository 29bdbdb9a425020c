// SPDX-License-Identifier: MIT
// The converter's base, which no host may call.
namespace Convert {
int LowerCase(int c);
int LowerCase(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
}  // namespace Convert
