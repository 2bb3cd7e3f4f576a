function OnFog(x) coroutine.yield(x) error('fog ' .. x) end
Application:RegisterInCtrl('fog', 'Fog.Density', true, 'OnFog')
coroutine.resume(OnFog_coroutine)
Application:SendMessage('hello')
x = Application:GetSceneByName('Elsewhere')
o = lua_Object() o:Link(Application:GetScene():GetObject('Stone'))
c = Application:GetScene():GetGeomObject('coroutine') c:SetMaterial('None', 1.5) c:GetMaterialName(-1)
f = loadstring('return 1') g = load(function() return nil end)
while true do pcall(error) end
