-- SPDX-License-Identifier: MIT
-- The README's game picture: a window LÖVE never shows, no sound.
function love.conf(t)
  t.identity = "runica-game-shot"
  t.window.width = 64
  t.window.height = 64
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
