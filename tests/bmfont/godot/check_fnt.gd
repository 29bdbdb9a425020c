# SPDX-License-Identifier: MIT
# tests/bmfont/godot/check_fnt.gd — Godot reads a BMFont of runica-convert's with
# BitmapFont.create_from_fnt: it must return OK, hold COUNT characters, each W x H with
# advance ADVANCE (W and ADVANCE "any": a proportional font's own), its ascent ASCENT (default
# H), its texture loaded; and Godot's own PNG reader must read the atlas
# ATLAS with every character's rectangle opaque or transparent pixel by pixel, none but
# the space's all transparent. Every path ends in quit(), with 0 only when all holds.
extends SceneTree

func _init():
	quit(check())

func fail(message):
	printerr("FAILED: ", message)
	return 1

func check():
	var path = OS.get_environment("FNT")
	var uniform = OS.get_environment("W") != "any"
	var w = int(OS.get_environment("W"))
	var h = int(OS.get_environment("H"))
	var advance = int(OS.get_environment("ADVANCE"))
	var ascent = h
	if OS.has_environment("ASCENT"):
		ascent = int(OS.get_environment("ASCENT"))
	var count = int(OS.get_environment("COUNT"))
	var font = BitmapFont.new()
	var err = font.create_from_fnt(path)
	if err != OK:
		return fail("create_from_fnt returned %d" % err)
	if font.get_height() != h or font.get_ascent() != ascent:
		return fail("height %d and ascent %d, not %d and %d" % [font.get_height(), font.get_ascent(), h, ascent])
	if font.get_texture_count() != 1:
		return fail("%d textures, not 1" % font.get_texture_count())
	# Nine numbers a character: code, texture, x, y, width, height, x and y offset, advance.
	var chars = font.get("chars")
	if chars == null or chars.size() != 9 * count:
		return fail("not %d characters" % count)
	for n in range(count):
		var at = 9 * n
		if chars[at + 5] != h or (uniform and (chars[at + 4] != w or chars[at + 8] != advance)):
			return fail("character %d is %dx%d advancing %d" % [chars[at], chars[at + 4], chars[at + 5], chars[at + 8]])
	var atlas = Image.new()
	err = atlas.load(OS.get_environment("ATLAS"))
	if err != OK:
		return fail("the atlas does not load: %d" % err)
	atlas.lock()
	for n in range(count):
		var at = 9 * n
		var opaque = 0
		for y in range(chars[at + 3], chars[at + 3] + h):
			for x in range(chars[at + 2], chars[at + 2] + chars[at + 4]):
				var alpha = atlas.get_pixel(x, y).a
				if alpha != 0.0 and alpha != 1.0:
					atlas.unlock()
					return fail("character %d has a pixel of alpha %f" % [chars[at], alpha])
				if alpha == 1.0:
					opaque += 1
		if (opaque == 0) != (chars[at] == 32):
			atlas.unlock()
			return fail("character %d has %d opaque pixels" % [chars[at], opaque])
	atlas.unlock()
	print("Godot read %d characters of %dx%d" % [count, w, h])
	return 0
