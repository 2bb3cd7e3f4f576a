s = Application:GetScene()
t = {}
n = s:FillTableWithGeomObjectNames(t, 'Tree.*')
for i = 1, n do local o = s:GetGeomObject(t[i]) o:SetPosition(i, 2, 3) o:SetVisible(i % 2 == 0) end
name = s:CloneUnitObject('Body', '2', false)
b = s:GetObject('Body_Bip01') b:RotateX(30) b:RotateParentZ(10) b:SetScale(2)
e = b:GetEulerAngles()
s:GetObject('Stone'):Link(b)
s:GetObject('Stone'):Unlink(b)
s:GetGeomObject('Tree01'):Clone('_c', 'Tree02')
print = nil
function Update() local p = s:GetObject('Stone'):GetPosition() return p[1] end
