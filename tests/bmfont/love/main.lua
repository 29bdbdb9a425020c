-- SPDX-License-Identifier: MIT
-- tests/bmfont/love/main.lua — LÖVE loads a BMFont that runica-convert wrote, prints a
-- text with it onto a canvas cleared to a colour of no palette entry, and compares every
-- pixel of the canvas with the font file: where a glyph's pixel is not the background, the
-- palette's colour of that pixel at the glyph's advance; everywhere else the clear colour,
-- since the atlas's background is transparent. Any error or difference exits non-zero.
--
--   love DIR FONT.fnt FONTFILE PALETTE W H ADVANCE BACKGROUND TEXT

function love.errorhandler(message)
  io.stderr:write("error: " .. tostring(message) .. "\n" .. debug.traceback() .. "\n")
  os.exit(3)
end

local function fail(message)
  io.stderr:write(message .. "\n")
  os.exit(1)
end

local function slurp(path)
  local f = assert(io.open(path, "rb"))
  local data = f:read("*a")
  f:close()
  return data
end

local function byte(value) return math.floor(value * 255 + 0.5) end

function love.load(args)
  local fnt, fontPath, palettePath = args[1], args[2], args[3]
  local w, h, advance, background = tonumber(args[4]), tonumber(args[5]), tonumber(args[6]), tonumber(args[7])
  local text = args[8]
  local fontBytes, palette = slurp(fontPath), slurp(palettePath)
  if #fontBytes ~= 62 * w * h then fail("the font file is not 62 glyphs of " .. w .. "x" .. h) end

  local font = love.graphics.newFont(fnt)
  font:setFilter("nearest", "nearest")
  if font:getHeight() ~= h then fail("LÖVE gives the font a height of " .. font:getHeight() .. ", not " .. h) end

  local width, height = #text * advance + 6, h + 4
  local canvas = love.graphics.newCanvas(width, height)
  love.graphics.setCanvas(canvas)
  love.graphics.clear(0.2, 0.4, 0.6, 1)
  love.graphics.setFont(font)
  love.graphics.setColor(1, 1, 1, 1)
  love.graphics.print(text, 0, 0)
  love.graphics.setCanvas()
  local data = canvas:newImageData()

  local clear = {51, 102, 153, 255}
  local wrong = 0
  for y = 0, height - 1 do
    for x = 0, width - 1 do
      local want = clear
      local n, column = math.floor(x / advance), x % advance
      if n < #text and column < w and y < h then
        local glyph = text:byte(n + 1) - 32
        local index = fontBytes:byte((glyph * w + column) * h + y + 1)
        if index ~= background then
          local function wide(c)
            local v = palette:byte(index * 3 + c + 1) % 64
            return v * 4 + math.floor(v / 16)
          end
          want = {wide(0), wide(1), wide(2), 255}
        end
      end
      local r, g, b, a = data:getPixel(x, y)
      local got = {byte(r), byte(g), byte(b), byte(a)}
      for c = 1, 4 do
        if got[c] ~= want[c] then
          if wrong < 10 then
            io.stderr:write(string.format("pixel %d,%d: %d %d %d %d, expected %d %d %d %d\n", x, y,
              got[1], got[2], got[3], got[4], want[1], want[2], want[3], want[4]))
          end
          wrong = wrong + 1
          break
        end
      end
    end
  end
  if wrong > 0 then fail(wrong .. " pixels of the canvas differ") end
  print(string.format("LÖVE printed %q: all %d pixels as the font file says", text, width * height))
  os.exit(0)
end
