 Select SI_CS_ID,SI_CS_Name from Sys_SysInfo
