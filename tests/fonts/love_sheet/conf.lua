-- SPDX-License-Identifier: MIT
-- A small window and no sound: the test draws on a canvas and needs nothing else.
function love.conf(t)
  t.identity = "runica-bmfont-test"
  t.window.title = "runica BMFont test"
  t.window.width = 64
  t.window.height = 64
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
