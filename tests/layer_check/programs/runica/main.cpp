// SPDX-License-Identifier: MIT
// A program's own object: what it defines no layer may call.
namespace Programs {
int StartOptions();
int StartOptions() { return 0; }
}  // namespace Programs

int main() { return Programs::StartOptions(); }
