Select * From ZY_SysPara Where (SP_Name >= '仓库接口模式' AND SP_Name < '仓库接口模式!' AND NOT (SP_Name <> '仓库接口模式' COLLATE RTRIM))
