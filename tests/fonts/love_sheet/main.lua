-- SPDX-License-Identifier: MIT
-- tests/fonts/love_sheet/main.lua — LÖVE loads a BMFont that runica-convert made of a sheet,
-- prints TEXT onto a canvas cleared to a colour the sheet does not use, and compares every
-- pixel with the sheet itself, laid out here on its own: each character's cell (code - FIRST,
-- COLUMNS to a row) at the pen, its pixels not of BACKGROUND in their exact colours, every
-- other pixel the clear colour; a fixed font draws whole cells and advances W + SPACING, a
-- proportional one (PROPORTIONAL 1) the columns from the first to the last inked and
-- advances their width + SPACING, and space SPACE; getWidth of each character is its
-- advance. Prints the font's metrics as LÖVE reads them ("width C N", "baseline N",
-- "descent N", "height N"); any difference exits non-zero.
--
--   love DIR FONT.fnt SHEET.png W H COLUMNS FIRST BACKGROUND SPACING PROPORTIONAL SPACE TEXT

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
  local fnt, sheetPath = args[1], args[2]
  local w, h, columns, first = tonumber(args[3]), tonumber(args[4]), tonumber(args[5]), tonumber(args[6])
  local background = args[7]
  local spacing, proportional, space = tonumber(args[8]), args[9] == "1", tonumber(args[10])
  local text = args[11]
  local sheet = love.image.newImageData(love.filesystem.newFileData(slurp(sheetPath), "sheet.png"))
  local bg = {tonumber(background:sub(1, 2), 16), tonumber(background:sub(3, 4), 16), tonumber(background:sub(5, 6), 16)}

  local function sheetPixel(code, column, row)
    local n = code - first
    local r, g, b = sheet:getPixel((n % columns) * w + column, math.floor(n / columns) * h + row)
    return {byte(r), byte(g), byte(b), 255}
  end
  local function inked(code, column, row)
    local p = sheetPixel(code, column, row)
    return p[1] ~= bg[1] or p[2] ~= bg[2] or p[3] ~= bg[3]
  end
  -- Each character's drawn columns and advance, as the sheet gives them.
  local function layout(code)
    local n = code - first
    local inSheet = n >= 0 and n < columns * math.floor(sheet:getHeight() / h)
    local left, right = nil, nil
    if inSheet then
      for column = 0, w - 1 do
        for row = 0, h - 1 do
          if inked(code, column, row) then
            left = left or column
            right = column
          end
        end
      end
    end
    if not left then return {left = 0, width = 0, advance = proportional and space or w + spacing} end
    if not proportional then return {left = 0, width = w, advance = w + spacing} end
    return {left = left, width = right - left + 1, advance = right - left + 1 + spacing}
  end

  local font = love.graphics.newFont(fnt)
  font:setFilter("nearest", "nearest")
  local width = 4
  for n = 1, #text do width = width + layout(text:byte(n)).advance + w end
  local height = h + 4
  local canvas = love.graphics.newCanvas(width, height)
  love.graphics.setCanvas(canvas)
  love.graphics.clear(1 / 255, 2 / 255, 3 / 255, 1)
  love.graphics.setFont(font)
  love.graphics.setColor(1, 1, 1, 1)
  love.graphics.print(text, 0, 0)
  love.graphics.setCanvas()
  local data = canvas:newImageData()

  local clear = {1, 2, 3, 255}
  local want = {}
  for y = 0, height - 1 do
    want[y] = {}
    for x = 0, width - 1 do want[y][x] = clear end
  end
  local pen = 0
  for n = 1, #text do
    local code = text:byte(n)
    local l = layout(code)
    for column = 0, l.width - 1 do
      for row = 0, h - 1 do
        if inked(code, l.left + column, row) then want[row][pen + column] = sheetPixel(code, l.left + column, row) end
      end
    end
    pen = pen + l.advance
  end
  local wrong = 0
  for y = 0, height - 1 do
    for x = 0, width - 1 do
      local r, g, b, a = data:getPixel(x, y)
      local got, expected = {byte(r), byte(g), byte(b), byte(a)}, want[y][x]
      for c = 1, 4 do
        if got[c] ~= expected[c] then
          if wrong < 10 then
            io.stderr:write(string.format("pixel %d,%d: %d %d %d %d, expected %d %d %d %d\n", x, y,
              got[1], got[2], got[3], got[4], expected[1], expected[2], expected[3], expected[4]))
          end
          wrong = wrong + 1
          break
        end
      end
    end
  end
  if wrong > 0 then fail(wrong .. " pixels of the canvas differ from the sheet") end
  local seen = {}
  for n = 1, #text do
    local c = text:sub(n, n)
    if not seen[c] then
      seen[c] = true
      local advance = layout(text:byte(n)).advance
      if font:getWidth(c) ~= advance then fail(string.format("%q is %d wide, not %d", c, font:getWidth(c), advance)) end
      print(string.format("width %s %d", c, font:getWidth(c)))
    end
  end
  print(string.format("baseline %d", font:getBaseline()))
  print(string.format("descent %d", font:getDescent()))
  print(string.format("height %d", font:getHeight()))
  os.exit(0)
end
