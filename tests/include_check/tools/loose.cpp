// SPDX-License-Identifier: MIT
// A file in a folder that no row of the table of layers names.
int Loose();
int Loose() { return 0; }
