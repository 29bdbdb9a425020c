#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# tests/xvfb/pictures.pl — the real-window tests' file work: the colours of a palette file,
# a picture drawn from the 8x16 VGA text font, and the checks of a saved font file against
# the picture it was grabbed from or against the font's own bits. Core Perl only.
#
#   pictures.pl rgb PALETTE INDEX...              "R G B" of each entry, widened to 8 bits
#   pictures.pl pixel-rgb CEL PALETTE X Y         "R G B" of the picture's pixel (X, Y)
#   pictures.pl spots                             "code x y": where the box goes for each
#                                                 character of the real-font picture
#   pictures.pl realfont-cel PSF OUT              writes that picture as a full-screen CEL
#   pictures.pl check-realfont PSF FONT CODE...   the 8x16 font file holds the font's bits
#                                                 for CODE..., zeros elsewhere
#   pictures.pl check-grab FONT CEL W H C:X:Y...  the W x H font file holds, for each
#                                                 character C, the picture's pixels inside
#                                                 a box at (X, Y), zeros elsewhere
use strict;
use warnings;

my ($W, $H, $LIT, $UNLIT) = (8, 16, 15, 1);   # neither colour is 0, so a zero never passes

sub slurp {
  my ($path) = @_;
  open(my $f, '<:raw', $path) or die "cannot read $path: $!\n";
  local $/;
  my $data = <$f>;
  close $f;
  return $data;
}

# The glyphs of a PSF 1 font, 16 bytes each, one a row, the leftmost dot in the top bit.
sub psf_glyphs {
  my ($path) = @_;
  open(my $f, '-|', 'gzip', '-dc', $path) or die "cannot unpack $path: $!\n";
  binmode $f;
  local $/;
  my $data = <$f>;
  close $f;
  die "$path is not an 8x16 PSF 1 font\n" unless length($data) > 4 && unpack('n', $data) == 0x3604 && ord(substr($data, 3, 1)) == $H;
  return substr($data, 4);
}

sub lit {
  my ($glyphs, $code, $column, $row) = @_;
  return (ord(substr($glyphs, $code * $H + $row, 1)) & (0x80 >> $column)) != 0;
}

# Three rows of twenty places spread over the whole reach of an 8x16 box (0..309 x
# 0..181), the last row one place further right, so that "Z" sits in the far corner.
sub spot {
  my ($code) = @_;
  my $slot = $code - 32;
  $slot++ if $slot >= 40;
  return (int(($slot % 20) * (317 - $W) / 19), int(int($slot / 20) * (197 - $H) / 2));
}

# Compares the font file with the expected byte of each record, column and row; prints the
# first differences and dies when there are any.
sub check_font {
  my ($font, $w, $h, $want) = @_;
  my $size = 62 * $w * $h;
  die sprintf("the font file has %d bytes, not %d\n", length($font), $size) unless length($font) == $size;
  my $wrong = 0;
  for my $code (32 .. 93) {
    for my $i (1 .. $w) {
      for my $j (1 .. $h) {
        my $at = (($code - 32) * $w + ($i - 1)) * $h + ($j - 1);
        my ($got, $expected) = (ord(substr($font, $at, 1)), $want->($code, $i, $j));
        next if $got == $expected;
        printf STDERR "character %d column %d row %d (offset %d): %d, expected %d\n", $code, $i, $j, $at, $got,
          $expected if $wrong < 10;
        $wrong++;
      }
    }
  }
  die "$wrong bytes of the font file are wrong\n" if $wrong;
}

my $command = shift @ARGV // '';
if ($command eq 'rgb') {
  my $palette = slurp(shift @ARGV);
  for my $index (@ARGV) {
    print join(' ', map { my $v = ord(substr($palette, $index * 3 + $_, 1)) & 63; ($v << 2) | ($v >> 4) } 0 .. 2), "\n";
  }
} elsif ($command eq 'pixel-rgb') {
  my ($cel, $palette, $x, $y) = @ARGV;
  my $index = ord(substr(slurp($cel), 800 + $y * 320 + $x, 1));
  exec($^X, $0, 'rgb', $palette, $index);
} elsif ($command eq 'spots') {
  printf "%d %d %d\n", $_, spot($_) for 32 .. 90;
} elsif ($command eq 'realfont-cel') {
  my ($psf, $out) = @ARGV;
  my $glyphs = psf_glyphs($psf);
  my @pixels = ($UNLIT) x 64000;
  for my $code (32 .. 90) {
    my ($x, $y) = spot($code);
    for my $column (0 .. $W - 1) {
      for my $row (0 .. $H - 1) {
        $pixels[($y + 1 + $row) * 320 + $x + 1 + $column] = $LIT if lit($glyphs, $code, $column, $row);
      }
    }
  }
  # The 32-byte block of the usual CEL writers, then a palette the program never reads.
  my $header = pack('vvvvvvvV', 0x9119, 320, 200, 0, 0, 8, 0, 64000) . ("\0" x 14) . ("\0" x 768);
  open(my $f, '>:raw', $out) or die "cannot write $out: $!\n";
  print $f $header, pack('C*', @pixels);
  close $f or die "cannot write $out: $!\n";
} elsif ($command eq 'check-realfont') {
  my ($psf, $fontFile, @codes) = @ARGV;
  my $glyphs = psf_glyphs($psf);
  my %grabbed = map { $_ => 1 } @codes;
  check_font(slurp($fontFile), $W, $H,
    sub { my ($c, $i, $j) = @_; $grabbed{$c} ? (lit($glyphs, $c, $i - 1, $j - 1) ? $LIT : $UNLIT) : 0 });
} elsif ($command eq 'check-grab') {
  my ($fontFile, $celFile, $w, $h, @boxes) = @ARGV;
  my $cel = slurp($celFile);
  my %box = map { my ($c, $x, $y) = split /:/; ($c => [$x, $y]) } @boxes;
  check_font(slurp($fontFile), $w, $h, sub {
    my ($c, $i, $j) = @_;
    return 0 unless $box{$c};
    my ($x, $y) = @{$box{$c}};
    return ord(substr($cel, 800 + ($y + $j) * 320 + $x + $i, 1));
  });
} else {
  die "usage: see the head of $0\n";
}
