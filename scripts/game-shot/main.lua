-- SPDX-License-Identifier: MIT
-- scripts/game-shot/main.lua — the README's picture of fonts in a game: each BMFont given
-- prints its line of text, SCALE times its size, on a dark canvas saved as OUT.png.
--   love DIR OUT.png SCALE FONT.fnt TEXT [FONT.fnt TEXT]...
function love.load(args)
  local out, scale = args[1], tonumber(args[2])
  local lines, width, height = {}, 0, 8
  for n = 3, #args - 1, 2 do
    local font = love.graphics.newFont(args[n])
    font:setFilter("nearest", "nearest")
    lines[#lines + 1] = {font = font, text = args[n + 1]}
    width = math.max(width, font:getWidth(args[n + 1]) * scale + 16)
    height = height + font:getHeight() * scale + 8
  end
  local canvas = love.graphics.newCanvas(width, height)
  love.graphics.setCanvas(canvas)
  love.graphics.clear(0.08, 0.09, 0.12, 1)
  local y = 8
  for _, line in ipairs(lines) do
    love.graphics.setFont(line.font)
    love.graphics.print(line.text, 8, y, 0, scale, scale)
    y = y + line.font:getHeight() * scale + 8
  end
  love.graphics.setCanvas()
  local f = assert(io.open(out, "wb"))
  f:write(canvas:newImageData():encode("png"):getString())
  f:close()
  love.event.quit(0)
end
